#pragma once

// DCMTK's print SCP for one test: a configuration after the example the
// package installs (one printer on a free loopback port, its folders in the
// test's temporary folder), the program started in the background with its
// DIMSE dump in a log file, and stopped by its process id.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vemi::print_testing {

// A loopback port nobody listens on at the time of the call.
inline int free_port()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    return ntohs(address.sin_port);
}

// True when some socket listens on `port` (read from the kernel's table:
// a probing connection would count as a broken association).
inline bool listens_on(int port)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, ":%04X", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, hex) == 0)
                return true;
        }
    }
    return false;
}

class print_scp
{
public:
    static constexpr const char* name = "VEMIPRINT";

    explicit print_scp(const std::filesystem::path& folder) : m_folder(folder), m_port(free_port())
    {
        for (const char* sub : {"spool", "database", "lut", "log"})
            std::filesystem::create_directories(folder / sub);
        std::ofstream cfg(folder / "print.cfg");
        cfg << "[[GENERAL]]\n[APPLICATION]\nLogDirectory = " << (folder / "log").string()
            << "\nLogFile = general.log\nLogLevel = INFO\n"
            << "[PRINT]\nSpooler = dcmprscu\nServer = dcmprscp\nDirectory = " << (folder / "spool").string()
            << "\nDetailedLog = true\nBinaryLog = false\nDeletePrintJobs = false\n"
            << "[DATABASE]\nDirectory = " << (folder / "database").string() << "\n[LUT]\nDirectory = "
            << (folder / "lut").string() << "\n[[COMMUNICATION]]\n[" << name << "]\nAetitle = " << name
            << "\nDescription = test printer\nHostname = localhost\nPort = " << m_port
            << "\nType = LOCALPRINTER\nBorderDensity = 150\\20\\BLACK\\WHITE\nDisableNewVRs = false\n"
            << "DisplayFormat=1,1\\1,2\\2,2\\2,3\\3,3\\3,4\\3,5\\4,4\\4,5\n"
            << "EmptyImageDensity = 20\\BLACK\\WHITE\nFilmDestination = MAGAZINE\\PROCESSOR\\BIN_1\\BIN_2\n"
            << "FilmSizeID = 8INX10IN\\10INX12IN\\10INX14IN\\11INX14IN\\14INX14IN\\14INX17IN\\24CMX24CM\\24CMX30CM\n"
            << "ImplicitOnly  = false\nMagnificationType = REPLICATE\\BILINEAR\\CUBIC\\NONE\nMaxDensity = 320\n"
            << "MaxPDU = 32768\nMediumType = PAPER\\CLEAR FILM\\BLUE FILM\nMinDensity = 20\n"
            << "OmitSOPClassUIDFromCreateResponse = false\nPresentationLUTMatchRequired = false\n"
            << "PresentationLUTinFilmSession = false\nResolutionID = STANDARD\\HIGH\nSmoothingType = NONE\n"
            << "Supports12Bit = true\nSupportsDecimateCrop = true\nSupportsImageSize = true\n"
            << "SupportsPresentationLUT = true\nSupportsTrim = true\n";
    }
    ~print_scp() { stop(); }

    bool start()
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            const std::string line = "exec dcmprscp -c '" + (m_folder / "print.cfg").string() + "' -p " + name +
                                     " +d -d > '" + (m_folder / "scp.log").string() + "' 2>&1";
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 200 && m_pid > 0; ++i) { // up to ten seconds for the program to listen
            if (listens_on(m_port))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }
    int port() const { return m_port; }
    std::string log() const
    {
        std::ifstream in(m_folder / "scp.log");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The files the printer stored whose names start with `prefix`.
    std::vector<std::filesystem::path> stored(const std::string& prefix) const
    {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_folder))
            if (e.path().filename().string().rfind(prefix, 0) == 0)
                out.push_back(e.path());
        return out;
    }

private:
    std::filesystem::path m_folder;
    int m_port;
    pid_t m_pid = -1;
};

// The hostile print server (fake_print_scp.py beside this file) for one
// association, in `mode` (the script's first lines list them); its log in
// the test's folder.
class hostile_print_scp
{
public:
    hostile_print_scp(const std::filesystem::path& folder, std::string mode)
        : m_log(folder / "hostile_scp.log"), m_mode(std::move(mode)), m_port(free_port())
    {
    }
    ~hostile_print_scp() { stop(); }

    bool start()
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            const std::string line = std::string("exec /usr/bin/python3 '") + VEMI_SOURCE_DIR +
                                     "/tests/print/fake_print_scp.py' " + std::to_string(m_port) + " '" + m_mode +
                                     "' > '" + m_log.string() + "' 2>&1";
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return m_pid > 0 && wait_for_log("listening on", 60);
    }
    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }
    // Polls the log for `text`, up to `seconds`.
    bool wait_for_log(const std::string& text, int seconds) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    int port() const { return m_port; }
    std::string log() const
    {
        std::ifstream in(m_log);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path m_log;
    std::string m_mode;
    int m_port;
    pid_t m_pid = -1;
};

} // namespace vemi::print_testing
