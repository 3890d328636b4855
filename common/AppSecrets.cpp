/*
 * Holds the table and service-mode passwords in one function-local static. loadAppSecrets fills
 * them from the application folder's config.ini. If either is read before any load, both are
 * filled from the config.ini embedded in the installation templates. Each value falls back to its
 * delivered default when its key is absent.
 */
#include "AppSecrets.h"

#include "IniFile.h"
#include "InstallTemplates.h"

namespace kelvane {

namespace {

struct Secrets {
    std::string table;
    std::string service;
    bool loaded = false;
};

Secrets& secrets() {
    static Secrets s;
    return s;
}

} // namespace

std::string deliveredConfigValue(const std::string& section, const std::string& key) {
    // Parsed once, on the first call, and shared by every later lookup.
    static const IniFile delivered = IniFile::fromText(templates::embeddedFile("config.ini"));
    return delivered.value(section, key, "");
}

void loadAppSecrets(const std::string& appDir) {
    IniFile config;
    try {
        config.load(appDir + "/config.ini");
    } catch (const std::exception&) {
        // An unreadable config.ini leaves the delivered defaults; the start-up reports the file itself.
    }
    Secrets& s = secrets();
    s.table = config.value("DATABASE", "TABLE PASSWORD", deliveredConfigValue("DATABASE", "TABLE PASSWORD"));
    s.service = config.value("SECURITY", "SERVICE PASSWORD", deliveredConfigValue("SECURITY", "SERVICE PASSWORD"));
    s.loaded = true;
}

const std::string& tablePassword() {
    Secrets& s = secrets();
    // Without an earlier loadAppSecrets, the first read takes both delivered defaults; a later
    // load still overwrites them.
    if (!s.loaded) {
        s.table = deliveredConfigValue("DATABASE", "TABLE PASSWORD");
        s.service = deliveredConfigValue("SECURITY", "SERVICE PASSWORD");
        s.loaded = true;
    }
    return s.table;
}

const std::string& serviceModePassword() {
    tablePassword();
    return secrets().service;
}

} // namespace kelvane
