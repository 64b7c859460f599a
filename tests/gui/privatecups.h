#pragma once
// A private CUPS scheduler for printing tests: its own configuration, spool, logs and
// socket in a temporary folder, one cups-pdf queue ("qvpdf"), and clients of this
// process pointed at it (CUPS_SERVER, and CUPS_USER naming a user without a home so
// cups-pdf files the PDFs as anonymous).  Nothing reaches a real printer or the
// network: the scheduler listens on its socket only.  Stopped by its process id.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace guitest {

class CPrivateCups {
public:
    // Where cups-pdf (as Debian configures it) puts anonymous users' PDFs.
    static constexpr const char* kAnonymousPdfDir = "/var/spool/cups-pdf/ANONYMOUS";
    static constexpr const char* kQueue = "qvpdf";

    CPrivateCups()
    {
        char tmpl[] = "/tmp/qvcups-XXXXXX";
        if (const char* dir = mkdtemp(tmpl))
            m_dir = dir;
        m_started = std::filesystem::file_time_type::clock::now();
    }
    ~CPrivateCups()
    {
        Stop();
        std::error_code ec;
        for (const std::string& pdf : m_pdfs)
            std::filesystem::remove(pdf, ec);
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
        if (m_bEnvSet) {
            unsetenv("CUPS_SERVER");
            unsetenv("CUPS_USER");
        }
    }

    // Why the scheduler cannot run here, or empty when it can.
    static std::string Unavailable()
    {
        for (const char* file : {"/usr/sbin/cupsd", "/usr/lib/cups/backend/cups-pdf",
                                 "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", "/usr/bin/pdftotext"})
            if (access(file, F_OK) != 0)
                return std::string(file) + " is missing (scripts/setup.sh installs cups, printer-driver-cups-pdf "
                                           "and poppler-utils)";
        if (geteuid() != 0)
            return "cups-pdf writes its PDFs only when the scheduler runs as root";
        return std::string();
    }

    std::string Socket() const { return m_dir + "/cups.sock"; }

    // Starts the scheduler with the queue, made the default destination when asked,
    // and points this process's CUPS clients at it.  False with `error` set when it
    // does not come up.
    bool Start(bool bDefaultQueue, std::string& error)
    {
        namespace fs = std::filesystem;
        for (const char* sub : {"root/ppd", "spool", "cache", "state", "tmp", "log"})
            fs::create_directories(m_dir + "/" + sub);
        // Filters run as the scheduler's unprivileged user: they must reach the folder
        // and write temporary files.
        chmod(m_dir.c_str(), 0755);
        chmod((m_dir + "/tmp").c_str(), 01777);
        Write("root/cupsd.conf", "Listen " + Socket() + "\n"
                                 "LogLevel warn\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        Write("root/cups-files.conf", "ServerRoot " + m_dir + "/root\nRequestRoot " + m_dir + "/spool\n" +
                                          "CacheDir " + m_dir + "/cache\nStateDir " + m_dir + "/state\n" +
                                          "TempDir " + m_dir + "/tmp\nErrorLog " + m_dir + "/log/error_log\n" +
                                          "AccessLog " + m_dir + "/log/access_log\nPageLog " + m_dir +
                                          "/log/page_log\nSystemGroup root\n");
        const char* tag = bDefaultQueue ? "DefaultPrinter" : "Printer";
        // Poppler's PostScript keeps the fonts' character names, so the text of the PDF
        // that cups-pdf makes from it can be read back (Ghostscript's own does not).
        Write("root/printers.conf", std::string("<") + tag + " " + kQueue + ">\nDeviceURI cups-pdf:/\n" +
                                        "State Idle\nAccepting Yes\nShared No\n" +
                                        "Option pdftops-renderer pdftops\n</" + tag + ">\n");
        std::error_code ec;
        fs::copy_file("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", m_dir + "/root/ppd/" + kQueue + ".ppd", ec);

        const std::string conf = m_dir + "/root/cupsd.conf";
        const std::string files = m_dir + "/root/cups-files.conf";
        const std::string out = m_dir + "/log/stdout";
        m_pid = fork();
        if (m_pid == 0) {
            if (FILE* f = std::freopen(out.c_str(), "w", stdout))
                (void)f;
            dup2(fileno(stdout), STDERR_FILENO);
            // The scheduler must not see this process's client settings.
            unsetenv("CUPS_SERVER");
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (m_pid < 0) {
            error = "fork failed";
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        struct stat st;
        while (stat(Socket().c_str(), &st) != 0) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                error = "cupsd ended: " + Read("log/stdout") + Read("log/error_log");
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                error = "cupsd did not open its socket";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        setenv("CUPS_SERVER", Socket().c_str(), 1);
        setenv("CUPS_USER", "qvnobody", 1);
        m_bEnvSet = true;
        return true;
    }

    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

    // Waits until the queue has finished every job (the PDF is then written).
    bool WaitForJobs(int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!NewPdfs().empty() && Run("lpstat -o " + std::string(kQueue)).empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // PDFs cups-pdf wrote since this scheduler was made (they are removed with it).
    std::vector<std::string> NewPdfs()
    {
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(kAnonymousPdfDir, ec)) {
            if (entry.path().extension() != ".pdf" || entry.last_write_time(ec) < m_started)
                continue;
            found.push_back(entry.path().string());
        }
        for (const std::string& pdf : found)
            if (std::find(m_pdfs.begin(), m_pdfs.end(), pdf) == m_pdfs.end())
                m_pdfs.push_back(pdf);
        return found;
    }

    // The standard output of a shell command run with this process's environment.
    static std::string Run(const std::string& command)
    {
        std::string text;
        if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
            char buffer[4096];
            std::size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
                text.append(buffer, n);
            pclose(p);
        }
        return text;
    }

    std::string Log() { return Read("log/error_log"); }

private:
    void Write(const std::string& rel, const std::string& text)
    {
        std::ofstream(m_dir + "/" + rel, std::ios::binary) << text;
    }
    std::string Read(const std::string& rel)
    {
        std::ifstream in(m_dir + "/" + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_dir;
    pid_t m_pid = -1;
    bool m_bEnvSet = false;
    std::filesystem::file_time_type m_started;
    std::vector<std::string> m_pdfs;
};

}  // namespace guitest
