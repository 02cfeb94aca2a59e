#pragma once
// The tool as a user runs it: a virtual X server (Xvfb) of its own, the tool started on it as a
// process, and the window system's own requests delivered to the tool's window: the close
// request (WM_DELETE_WINDOW, as a desktop's close button sends it) and a new size. For the close
// and resize tests and the close benchmark.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class XSession final {
public:
    // Starts Xvfb on a free display and connects to it; Ready() says whether both worked.
    XSession()
    {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        server_ = fork();
        if (server_ == 0) {
            dup2(pipeFds[1], 3);  // -displayfd writes the display's number there when ready
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, 1);
            dup2(devNull, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        char number[16] = {};
        ssize_t got = 0;
        while (got < static_cast<ssize_t>(sizeof number) - 1) {
            const ssize_t n = read(pipeFds[0], number + got, sizeof number - 1 - got);
            if (n <= 0)
                break;
            got += n;
            if (std::memchr(number, '\n', static_cast<size_t>(got)) != nullptr)
                break;
        }
        close(pipeFds[0]);
        if (got <= 0)
            return;
        display_ = ":" + std::string(number, std::strcspn(number, "\n"));
        connection_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_) != 0)
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        protocols_ = Atom("WM_PROTOCOLS");
        deleteWindow_ = Atom("WM_DELETE_WINDOW");
    }
    ~XSession()
    {
        if (toolFd_ >= 0)
            close(toolFd_);
        if (tool_ > 0) {
            kill(tool_, SIGKILL);
            waitpid(tool_, nullptr, 0);
        }
        if (connection_ != nullptr)
            xcb_disconnect(connection_);
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool Ready() const { return connection_ != nullptr && xcb_connection_has_error(connection_) == 0; }

    // Starts `program` with `arguments` on this display.
    void StartTool(const std::string& program, const std::vector<std::string>& arguments)
    {
        tool_ = fork();
        if (tool_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("BTMAGNET_NO_CACHE", "1", 1);  // the tool under test leaves the user's cache alone
            // Under AddressSanitizer, its strict string checks misread a strndup in the X
            // keyboard library that Qt's X support loads at start; the tool's own code is
            // still checked by everything else.
            if (const char* asan = std::getenv("ASAN_OPTIONS"))
                setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        toolFd_ = static_cast<int>(syscall(SYS_pidfd_open, tool_, 0));
    }

    // Waits until a top-level window is mapped; 0 when the tool ended first, the connection
    // broke, or `guardMs` passed.
    xcb_window_t WaitForMappedWindow(int guardMs)
    {
        pollfd watched[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {toolFd_, POLLIN, 0}};
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                xcb_window_t mapped = 0;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (!map->override_redirect)
                        mapped = map->window;
                }
                std::free(event);
                if (mapped != 0)
                    return mapped;
            }
            if (xcb_connection_has_error(connection_) != 0 || poll(watched, 2, guardMs) <= 0 ||
                (watched[1].revents & POLLIN) != 0)
                return 0;
        }
    }

    // What a desktop's close button sends: the ICCCM WM_DELETE_WINDOW message.
    void SendClose(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols_;
        message.data.data32[0] = deleteWindow_;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    // Asks the X server to place and size `window`, as a client may; without a window manager
    // the server does it at once.
    void Configure(xcb_window_t window, int x, int y, int width, int height)
    {
        const uint32_t values[] = {uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
        xcb_configure_window(
            connection_, window,
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(connection_);
    }

    // The window's size as the X server has it; 0 × 0 when it cannot be read.
    std::pair<int, int> Size(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        const std::pair<int, int> size =
            reply != nullptr ? std::pair<int, int>(reply->width, reply->height) : std::pair<int, int>(0, 0);
        std::free(reply);
        return size;
    }

    // The colour of one pixel of the window on the screen, as 0xRRGGBB; -1 when it cannot be
    // read (the pixel must be on the screen).
    long Pixel(xcb_window_t window, int x, int y)
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
        long colour = -1;
        if (reply != nullptr && xcb_get_image_data_length(reply) >= 3) {
            const uint8_t* bgr = xcb_get_image_data(reply);  // 24 bits in 32, blue first
            colour = (long(bgr[2]) << 16) | (long(bgr[1]) << 8) | long(bgr[0]);
        }
        std::free(reply);
        return colour;
    }

    // Waits up to `guardMs` for the tool to end: its exit code, or -1 when it has not ended (it
    // is killed then) or did not exit normally.
    int WaitForToolExit(int guardMs)
    {
        pollfd watched{toolFd_, POLLIN, 0};
        if (toolFd_ < 0 || poll(&watched, 1, guardMs) != 1)
            return -1;
        int status = 0;
        waitpid(tool_, &status, 0);
        tool_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : 0;
        std::free(reply);
        return atom;
    }

    pid_t server_ = 0;
    pid_t tool_ = 0;
    int toolFd_ = -1;  // a pidfd: readable once the tool has ended
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t protocols_ = 0;
    xcb_atom_t deleteWindow_ = 0;
};
