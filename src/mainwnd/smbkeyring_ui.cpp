/*
 * Reads and writes file-server log-ins in the Secret Service through one static schema whose
 * attributes are server, user and domain. Both methods key the item by the lowercased server name,
 * so a lookup finds what a store wrote under any spelling of the same name. Store clears the
 * server's items before writing one.
 */
#include "mainwnd/smbkeyring_ui.h"

#include <libsecret/secret.h>

#include "app/langmodule_text.h"
#include "platform/wstrings.h"

namespace {

const SecretSchema* Schema()
{
    // Built once; the entry with a null name ends the attribute list.
    static const SecretSchema schema = {
        "org.quorvel.FileServer",
        SECRET_SCHEMA_NONE,
        {
            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"domain", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// FILES and files give the same key.
std::string ServerKey(const std::wstring& server) { return WideToUtf8(LowerCase(server)); }

} // namespace

bool CSmbKeyring::Lookup(const std::wstring& server, CSmbCredentials& creds)
{
    const std::string key = ServerKey(server);
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("server"), const_cast<char*>(key.c_str()));
    GError* error = nullptr;
    // Searches by server alone and may unlock the keyring; an error is dropped and counts as
    // nothing found.
    GList* found = secret_password_searchv_sync(Schema(), attributes, SECRET_SEARCH_UNLOCK, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error)
        g_error_free(error);
    bool ok = false;
    if (found) {
        // Only the first item found is read.
        auto* item = static_cast<SecretRetrievable*>(found->data);
        GHashTable* attrs = secret_retrievable_get_attributes(item);
        SecretValue* secret = secret_retrievable_retrieve_secret_sync(item, nullptr, nullptr);
        if (attrs && secret) {
            const auto* user = static_cast<const char*>(g_hash_table_lookup(attrs, "user"));
            const auto* domain = static_cast<const char*>(g_hash_table_lookup(attrs, "domain"));
            creds.user = user ? user : "";
            creds.domain = domain ? domain : "";
            creds.password = secret_value_get_text(secret) ? secret_value_get_text(secret) : "";
            // An item without a user counts as not found, even when it holds a password.
            ok = !creds.user.empty();
        }
        if (secret)
            secret_value_unref(secret);
        if (attrs)
            g_hash_table_unref(attrs);
        g_list_free_full(found, g_object_unref);
    }
    return ok;
}

void CSmbKeyring::Store(const std::wstring& server, const CSmbCredentials& creds)
{
    const std::string key = ServerKey(server);
    // The label shows the server as typed, with backslashes, while the key is lowercased.
    const std::string label = TrFormat("Quorvel: file server %1", "\\\\" + WideToUtf8(server));
    // One remembered log-in per server: another user's replaces it.
    secret_password_clear_sync(Schema(), nullptr, nullptr, "server", key.c_str(), nullptr);
    secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), creds.password.c_str(), nullptr,
                               nullptr, "server", key.c_str(), "user", creds.user.c_str(), "domain",
                               creds.domain.c_str(), nullptr);
}
