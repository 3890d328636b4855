/*
 * Passes information messages to the installed sink, or to a static console sink that prints each
 * one as a line on standard error.
 */
#include "MessageSink.h"

#include <cstdio>

namespace kelvane {

namespace {

class ConsoleSink : public MessageSink {
public:
    void information(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

ConsoleSink g_console;
MessageSink* g_sink = &g_console;

} // namespace

void setMessageSink(MessageSink* sink) { g_sink = sink ? sink : &g_console; }

void showInformation(const std::string& text) { g_sink->information(text); }

} // namespace kelvane
