#include "cli/clilanguage.h"

#include <unistd.h>

#include <memory>

#include "app/langmodule_mo.h"
#include "app/langmodule_text.h"
#include "app/messageids.h"
#include "app/messages.h"
#include "platform/wstrings.h"

std::string ProgramDir()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

bool LoadCliLanguage(const std::string& exeDir, const std::string& programVersion, std::ostream& err)
{
    // Installed: <prefix>/bin beside <prefix>/share/locale; in the build tree the
    // catalogs are compiled beside the window program.
    const std::string path = FindCatalogFile({exeDir, exeDir + "/../share/quorvel", exeDir + "/../app"}, "");
    if (path.empty())
        return false;
    auto catalog = std::make_shared<CMoCatalog>();
    if (!catalog->Load(path))
        return false;  // a damaged catalog: the program's own texts, silently
    SetMessageTranslator([catalog](unsigned id, const std::wstring& text) -> std::wstring {
        const std::string* found = catalog->Find(WideToUtf8(text), std::to_string(id));
        return found ? Utf8ToWide(*found) : text;
    });
    SetTextTranslator([catalog](const std::string& text) -> std::string {
        const std::string* found = catalog->Find(text);
        return found ? *found : text;
    });
    const std::string version = catalog->HeaderValue("X-Quorvel-Version");
    if (!version.empty() && version != programVersion) {
        // Said in the catalog's words, as the window program does.
        err << "quorvel-cli: " << WideToUtf8Text(LoadMessage(msg::kLanguageVersionMismatch)) << std::endl;
        UnloadCliLanguage();
        return false;
    }
    return true;
}

void UnloadCliLanguage()
{
    SetMessageTranslator({});
    SetTextTranslator({});
}
