#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelvane::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string base = fs::temp_directory_path().string() + "/kelvane-test-XXXXXX";
    if (!::mkdtemp(base.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = base;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

CapturedMessages::CapturedMessages() {
    setMessageSink(this);
}
CapturedMessages::~CapturedMessages() {
    setMessageSink(nullptr);
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string testData(const std::string& relative) {
    const char* dir = std::getenv("KELVANE_TEST_DATA");
    return std::string(dir ? dir : "tests/data") + "/" + relative;
}

std::string binDir() {
    const char* dir = std::getenv("KELVANE_BIN_DIR");
    return dir ? dir : ".";
}

std::string toolsDir() {
    const char* dir = std::getenv("KELVANE_TEST_TOOLS");
    return dir ? dir : ".";
}

} // namespace kelvane::test
