#pragma once

#include <string>
#include <unordered_map>

namespace kelvane {

// Private copies of some files that one operation works on instead of the real ones: the item editor's
// working copy of an item's side tables. It applies on the thread that installs it, between the install
// and the scope's end, so the due check and every other reader keep seeing the real files.
class PathOverlayScope {
public:
    explicit PathOverlayScope(const std::unordered_map<std::string, std::string>* redirects);
    ~PathOverlayScope();
    PathOverlayScope(const PathOverlayScope&) = delete;
    PathOverlayScope& operator=(const PathOverlayScope&) = delete;

private:
    const std::unordered_map<std::string, std::string>* m_previous;
};

// `path`, or its private copy while an overlay that names it is installed on this thread.
std::string overlaid(std::string path);

} // namespace kelvane
