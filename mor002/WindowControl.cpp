// Closing other applications' windows (X11, EWMH) and finding kelvane's own window by its title.
#include "Guard.h"
#include "InstanceChannel.h"
#include "MOR002.h"
#include "RunFiles.h"
#include "RuntimeDir.h"

#include <array>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <dlfcn.h>
#include <filesystem>
#include <locale.h>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

using namespace kelvane;
using namespace kelvane::mor002;

namespace {

constexpr std::size_t kMaxValue = 254;

// Encodes one code point in 1 to 4 bytes; for example U+00E9 gives 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Upper case by Unicode rules, whatever the locale of the calling program; bytes that are not UTF-8 stay.
std::string upperCased(const std::string& text) {
    // Built once; when C.UTF-8 cannot be had, the null locale makes the loop below upper-case
    // ASCII letters only.
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte sets the sequence length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4,
        // and 0 for a continuation byte or any other lead.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // A sequence that runs past the end or has a byte not of the form 10xxxxxx is invalid; its
        // lead byte is copied alone and the next byte gets its own try.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            result += text[i++];
            continue;
        }
        const char32_t upper = utf8 ? static_cast<char32_t>(::towupper_l(static_cast<wint_t>(c), utf8))
                                    : (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        appendUtf8(result, upper);
        i += static_cast<std::size_t>(length);
    }
    return result;
}

bool matches(const std::string& pattern, const std::string& caseRule, const std::string& matchRule,
             const std::string& title) {
    // An empty pattern matches nothing, so a record's blank fields close no window.
    if (pattern.empty())
        return false;
    // Only the rule "No" ignores case, by upper-casing both sides; only "Partial" is a substring
    // search, and any other rule demands equality.
    const bool ignoreCase = caseRule == "No";
    const std::string p = ignoreCase ? upperCased(pattern) : pattern;
    const std::string t = ignoreCase ? upperCased(title) : title;
    return matchRule == "Partial" ? t.find(p) != std::string::npos : t == p;
}

// Holds one X connection with its EWMH atoms for the whole close list; not copyable, since the
// destructor releases both.
class Display {
public:
    Display() {
        int screen = 0;
        m_conn = ::xcb_connect(nullptr, &screen);
        // xcb_connect returns a connection object even on failure, so the error is checked;
        // returning here leaves m_ewmhReady false and usable() false.
        if (::xcb_connection_has_error(m_conn))
            return;
        m_screen = screen;
        xcb_intern_atom_cookie_t* cookies = ::xcb_ewmh_init_atoms(m_conn, &m_ewmh);
        m_ewmhReady = ::xcb_ewmh_init_atoms_replies(&m_ewmh, cookies, nullptr) == 1;
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
        m_clientMachine = atom("WM_CLIENT_MACHINE");
        // m_managerCloses becomes true only when the window manager's supported list names
        // _NET_CLOSE_WINDOW.
        if (m_ewmhReady) {
            xcb_ewmh_get_atoms_reply_t supported{};
            if (::xcb_ewmh_get_supported_reply(&m_ewmh, ::xcb_ewmh_get_supported(&m_ewmh, m_screen), &supported,
                                               nullptr)) {
                for (std::uint32_t i = 0; i < supported.atoms_len; ++i)
                    if (supported.atoms[i] == m_ewmh._NET_CLOSE_WINDOW)
                        m_managerCloses = true;
                ::xcb_ewmh_get_atoms_reply_wipe(&supported);
            }
        }
    }
    ~Display() {
        // A round trip before leaving: the server then has carried out every request sent so far.
        if (m_conn && !::xcb_connection_has_error(m_conn))
            std::free(::xcb_get_input_focus_reply(m_conn, ::xcb_get_input_focus(m_conn), nullptr));
        if (m_ewmhReady)
            ::xcb_ewmh_connection_wipe(&m_ewmh);
        if (m_conn)
            ::xcb_disconnect(m_conn);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // EWMH readiness is required because even the root-children fallback and the title reads go
    // through m_ewmh.
    bool usable() const { return m_conn && !::xcb_connection_has_error(m_conn) && m_ewmhReady; }

    // The managed windows in the order the window manager lists them; without a window manager, the
    // mapped children of the root.
    std::vector<xcb_window_t> topLevelWindows() {
        std::vector<xcb_window_t> windows;
        xcb_ewmh_get_windows_reply_t list{};
        if (::xcb_ewmh_get_client_list_reply(&m_ewmh, ::xcb_ewmh_get_client_list(&m_ewmh, m_screen), &list, nullptr)) {
            windows.assign(list.windows, list.windows + list.windows_len);
            ::xcb_ewmh_get_windows_reply_wipe(&list);
            // An empty or missing client list falls back to the root's children.
            if (!windows.empty())
                return windows;
        }
        const xcb_window_t root = m_ewmh.screens[m_screen]->root;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            ::xcb_query_tree_reply(m_conn, ::xcb_query_tree(m_conn, root), nullptr), &std::free);
        if (!tree)
            return windows;
        const xcb_window_t* children = ::xcb_query_tree_children(tree.get());
        const int count = ::xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attrs(
                ::xcb_get_window_attributes_reply(m_conn, ::xcb_get_window_attributes(m_conn, children[i]), nullptr),
                &std::free);
            // Only viewable, non-override-redirect children count, which leaves out unmapped
            // windows and popups such as menus.
            if (attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE && !attrs->override_redirect)
                windows.push_back(children[i]);
        }
        return windows;
    }

    std::string title(xcb_window_t window) {
        std::string text;
        xcb_ewmh_get_utf8_strings_reply_t name{};
        // _NET_WM_NAME, which is UTF-8, is preferred; WM_NAME is read only when that fails.
        if (::xcb_ewmh_get_wm_name_reply(&m_ewmh, ::xcb_ewmh_get_wm_name(&m_ewmh, window), &name, nullptr)) {
            text.assign(name.strings, name.strings_len);
            ::xcb_ewmh_get_utf8_strings_reply_wipe(&name);
        } else {
            text = stringProperty(window, XCB_ATOM_WM_NAME);
        }
        // The text ends at its first zero byte and is cut to kMaxValue bytes, the same limit
        // cutValues gives the patterns.
        if (const auto zero = text.find('\0'); zero != std::string::npos)
            text.resize(zero);
        if (text.size() > kMaxValue)
            text.resize(kMaxValue);
        return text;
    }

    // Asks the window to close: through the window manager when it offers that, else by the window's own
    // delete protocol. A window that speaks neither is left alone.
    void requestClose(xcb_window_t window) {
        // The manager route sends _NET_CLOSE_WINDOW to the root; the fallback sends
        // WM_DELETE_WINDOW straight to the window. The flush sends the request at once, since no
        // reply is awaited.
        if (m_managerCloses) {
            ::xcb_ewmh_request_close_window(&m_ewmh, m_screen, window, XCB_CURRENT_TIME,
                                            XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        } else if (supportsDelete(window)) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = m_protocols;
            event.data.data32[0] = m_delete;
            event.data.data32[1] = XCB_CURRENT_TIME;
            ::xcb_send_event(m_conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        }
        ::xcb_flush(m_conn);
    }

    // The program to ask to quit along with its window: the process the window names, only when that
    // process runs on this machine under this user and is not the caller; 0 otherwise. Read before the
    // window is asked to close, since it may be gone right after.
    pid_t quitTarget(xcb_window_t window) {
        std::uint32_t pid = 0;
        // Pid 0 or 1 and the caller's own pid are never targets; a missing _NET_WM_PID also gives
        // 0.
        if (::xcb_ewmh_get_wm_pid_reply(&m_ewmh, ::xcb_ewmh_get_wm_pid(&m_ewmh, window), &pid, nullptr) == 0 ||
            pid <= 1 || static_cast<pid_t>(pid) == ::getpid())
            return 0;
        // Zeroed and one byte short, so the name is terminated even when gethostname cuts it.
        char host[256] = {};
        ::gethostname(host, sizeof(host) - 1);
        // A pid is only meaningful on its own host, so WM_CLIENT_MACHINE must equal this host's
        // name.
        if (stringProperty(window, m_clientMachine) != host)
            return 0;
        struct stat st {};
        // The /proc entry's owner must be the effective user, which also rejects a pid with no
        // process.
        if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0 || st.st_uid != ::geteuid())
            return 0;
        return static_cast<pid_t>(pid);
    }

private:
    // only_if_exists is 0, so the atom is created when missing; XCB_ATOM_NONE when no reply comes.
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            ::xcb_intern_atom_reply(m_conn, ::xcb_intern_atom(m_conn, 0, std::strlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    std::string stringProperty(xcb_window_t window, xcb_atom_t property) {
        // The length is in 32-bit units, so at most 4096 bytes are read; only the 8-bit format is
        // taken as text.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            ::xcb_get_property_reply(
                m_conn, ::xcb_get_property(m_conn, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr),
            &std::free);
        if (!reply || reply->format != 8)
            return {};
        std::string text(static_cast<const char*>(::xcb_get_property_value(reply.get())),
                         static_cast<std::size_t>(::xcb_get_property_value_length(reply.get())));
        if (const auto zero = text.find('\0'); zero != std::string::npos)
            text.resize(zero);
        return text;
    }

    bool supportsDelete(xcb_window_t window) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            ::xcb_get_property_reply(m_conn, ::xcb_get_property(m_conn, 0, window, m_protocols, XCB_ATOM_ATOM, 0, 64),
                                     nullptr),
            &std::free);
        if (!reply || reply->format != 32)
            return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(::xcb_get_property_value(reply.get()));
        // The value length is in bytes, so dividing by 4 counts the atoms; at most 64 are read.
        const int count = ::xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i)
            if (atoms[i] == m_delete)
                return true;
        return false;
    }

    xcb_connection_t* m_conn = nullptr;
    xcb_ewmh_connection_t m_ewmh{};
    int m_screen = 0;
    // m_managerCloses picks requestClose's route for every window.
    bool m_ewmhReady = false, m_managerCloses = false;
    xcb_atom_t m_protocols = XCB_ATOM_NONE, m_delete = XCB_ATOM_NONE, m_clientMachine = XCB_ATOM_NONE;
};

// The window list is read afresh for each record, so windows closed by earlier records may already
// be gone. Each of the three patterns that matches acts again on the same window; a force level
// other than 0 or 1 closes nothing.
void applyRecord(Display& display, const CloseRecord& r) {
    for (xcb_window_t window : display.topLevelWindows()) {
        const std::string title = display.title(window);
        struct Pattern {
            const std::string &text, &caseRule, &matchRule;
        };
        const Pattern patterns[] = {
            {r.title, r.caseTitle, r.matchTitle},
            {r.task, r.caseTask, r.matchTask},
            {r.file, r.caseFile, r.matchFile},
        };
        for (const Pattern& p : patterns) {
            if (!matches(p.text, p.caseRule, p.matchRule, title))
                continue;
            if (r.forceLevel == 0) {
                display.requestClose(window);
            } else if (r.forceLevel == 1) {
                const pid_t program = display.quitTarget(window);
                display.requestClose(window);
                // SIGTERM follows the close request and goes only to a pid that quitTarget
                // accepted.
                if (program > 0)
                    ::kill(program, SIGTERM);
            }
        }
    }
}

// A window's title is read up to kMaxValue bytes; so is a text of the list it is compared with.
void cutValues(CloseRecord& r) {
    // Cut before any upper-casing, so a pattern longer than kMaxValue can still equal a title cut
    // to the same length.
    for (std::string* text : {&r.title, &r.caseTitle, &r.matchTitle, &r.task, &r.caseTask, &r.matchTask, &r.file,
                              &r.caseFile, &r.matchFile})
        if (text->size() > kMaxValue)
            text->resize(kMaxValue);
}

// The folder this library was loaded from: the application folder.
std::string libraryFolder() {
    Dl_info info{};
    // The address of an exported function of this library gives the path of its shared object; "."
    // is returned when it cannot be found or resolved.
    if (::dladdr(reinterpret_cast<void*>(&MORWinTitleExists), &info) == 0 || !info.dli_fname)
        return ".";
    std::error_code ec;
    // canonical resolves symlinks, so the parent is the real folder of the loaded file.
    const auto path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string(".") : path.parent_path().string();
}

constexpr const char* kMainTitle = "Kelvane";

} // namespace

extern "C" {

int MORCloseOtherApps(const char* closeListPath) {
    return guarded(0, [&] {
        if (!closeListPath)
            return 0;
        std::string problem;
        const auto text = readRunListFile(closeListPath, problem);
        if (!text)
            return 0;
        // A damaged list closes nothing: no window is closed on a misread text.
        RunListEntries<CloseRecord> list = readCloseList(*text);
        if (!list.problem.empty() || list.entries.empty())
            return 0;
        // The display is opened only after the list is read whole and without problems; an
        // unusable display closes nothing.
        Display display;
        if (!display.usable())
            return 0;
        // Records apply in list order, each cut to kMaxValue first.
        for (CloseRecord& record : list.entries) {
            cutValues(record);
            applyRecord(display, record);
        }
        return 0;
    });
}

int MORWinTitleExists(int) {
    // The argument is ignored; the lookup uses this library's folder and the title in kMainTitle.
    return guarded(0, [] { return titleExists(libraryFolder(), kMainTitle) ? 1 : 0; });
}

int MORWinTitleExistsSetTop(int) {
    return guarded(0, [] {
        const std::string dir = libraryFolder();
        // Without the window nothing is sent and the result is 0; once it is found, the result is
        // 1 whatever send does.
        if (!titleExists(dir, kMainTitle))
            return 0;
        InstanceChannel::send(dir, "2024"); // restore and show the main window
        return 1;
    });
}

int MORHideWindow(int) {
    return guarded(0, [] {
        const std::string dir = libraryFolder();
        // As in MORWinTitleExistsSetTop: 0 when the window is absent, else the request is sent and
        // the result is 1.
        if (!titleExists(dir, kMainTitle))
            return 0;
        InstanceChannel::send(dir, "2027"); // hide the application
        return 1;
    });
}

} // extern "C"
