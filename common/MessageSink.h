#pragma once

#include <string>

namespace kelvane {

// Where information messages of window-free code go: the windowed programs install a sink that shows a
// message box, the console programs keep the default one, which prints to standard error.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void information(const std::string& text) = 0;
};

// The sink stays owned by the caller and must outlive its use; nullptr restores the console sink.
void setMessageSink(MessageSink* sink);
void showInformation(const std::string& text);

} // namespace kelvane
