// kelvanectl service: installing and removing the user unit (Administrator only), its status and its start,
// with systemctl replaced by the recorder.
#include "AppPaths.h"
#include "CtlFixture.h"
#include "shell/ServiceRelaunch.h"

#include <cstdlib>
#include <filesystem>

using namespace kelvane;
namespace fs = std::filesystem;

// Drives the service subcommand with a recorder standing in for systemctl. The recorder logs each
// call as its mode name followed by the arguments in brackets, so the tests compare exact call
// sequences. install writes a user unit under the test's config folder that runs the application
// folder's program, then reloads. remove stops, disables, deletes and reloads. status and start
// need no login, while install and remove need Administrator. In its "record-status" mode, the
// recorder exits with the value of KELVANE_RECORDER_STATUS, which lets a test make a call fail or
// report the service as inactive.
class KelvanectlServiceTest : public test::KelvanectlTest {
protected:
    void SetUp() override {
        KelvanectlTest::SetUp();
        // install refuses when this program is missing, so every test that installs needs it.
        test::writeText(m_app + "/kelvane", "#!/bin/sh\n"); // the program the unit runs
    }

    std::string unitPath() const { return m_dir.file("config") + "/systemd/user/kelvane.service"; }

    test::SystemctlRecorder m_systemctl{m_dir.file("systemctl.log"), m_dir.file("config")};
};

TEST_F(KelvanectlServiceTest, InstallThenStatus) {
    Result install = admin({"service", "install"});
    ASSERT_EQ(install.status, 0) << install.err;
    EXPECT_EQ(install.out, "Installed " + unitPath() + "\n");
    EXPECT_EQ(test::readText(unitPath()), *ServiceUnitText(m_app));
    // ExecStart names the canonical folder, so the path written into the unit is resolved, not the
    // one given.
    const std::string app = fs::canonical(m_app).string();
    EXPECT_NE(test::readText(unitPath()).find("\nExecStart=" + app + "/kelvane /D:" + app + " /S:Y\n"),
              std::string::npos);
    EXPECT_EQ(m_systemctl.recorded(), "record-command [--user] [daemon-reload]\n");

    m_systemctl.forget();
    m_systemctl.use("record-status");
    ::setenv("KELVANE_RECORDER_STATUS", "0", 1);
    Result active = ctl({"service", "status"});
    EXPECT_EQ(active.status, 0) << active.err;
    EXPECT_EQ(active.out, "Unit file: " + unitPath() + " (runs this application folder)\nService: active\n");
    ::setenv("KELVANE_RECORDER_STATUS", "3", 1);
    EXPECT_EQ(ctl({"service", "status"}).out,
              "Unit file: " + unitPath() + " (runs this application folder)\nService: not active\n")
        << "status needs no login: it changes nothing";
    EXPECT_EQ(m_systemctl.recorded(), "record-status [--user] [is-active] [--quiet] [kelvane.service]\n"
                                      "record-status [--user] [is-active] [--quiet] [kelvane.service]\n");
}

TEST_F(KelvanectlServiceTest, InstallWithEnableAndRemove) {
    Result install = admin({"service", "install", "--enable"});
    ASSERT_EQ(install.status, 0) << install.err;
    EXPECT_NE(install.out.find("Enabled: the service starts when you log in.\n"), std::string::npos);
    EXPECT_EQ(m_systemctl.recorded(), "record-command [--user] [daemon-reload]\n"
                                      "record-command [--user] [enable] [kelvane.service]\n");

    m_systemctl.forget();
    Result remove = admin({"service", "remove"});
    ASSERT_EQ(remove.status, 0) << remove.err;
    EXPECT_EQ(remove.out, "Removed " + unitPath() + "\n");
    EXPECT_FALSE(fs::exists(unitPath()));
    EXPECT_EQ(m_systemctl.recorded(), "record-command [--user] [stop] [kelvane.service]\n"
                                      "record-command [--user] [disable] [kelvane.service]\n"
                                      "record-command [--user] [daemon-reload]\n");
    // The unit file is gone, yet the plain recorder answers is-active with success, so the service
    // still reads as active.
    EXPECT_EQ(ctl({"service", "status"}).out, "Unit file: " + unitPath() + " (not installed)\nService: active\n");

    m_systemctl.forget();
    // A second remove finds no unit and makes no systemctl call at all.
    EXPECT_EQ(admin({"service", "remove"}).out, "Not installed: " + unitPath() + "\n");
    EXPECT_EQ(m_systemctl.recorded(), "");
}

TEST_F(KelvanectlServiceTest, OnlyTheAdministratorInstallsOrRemoves) {
    Result anonymous = ctl({"service", "install"});
    EXPECT_EQ(anonymous.status, 1);
    EXPECT_NE(anonymous.err.find("not logged in"), std::string::npos) << anonymous.err;

    ::setenv("KELVANE_NEW_PASSWORD", "Pw-of-Dave-1", 1);
    ASSERT_EQ(admin({"user", "add", "dave"}).status, 0);
    ::setenv("KELVANE_PASSWORD", "Pw-of-Dave-1", 1);
    for (const char* action : {"install", "remove"}) {
        Result dave = ctl({"--user", "dave", "service", action});
        EXPECT_EQ(dave.status, 1) << action;
        EXPECT_EQ(dave.err, "kelvanectl: only the user Administrator may install or remove the Kelvane service\n");
    }
    // Both refusals come before any effect: no unit is written and no call is recorded.
    EXPECT_FALSE(fs::exists(unitPath()));
    EXPECT_EQ(m_systemctl.recorded(), "") << "nothing reached systemctl";
}

TEST_F(KelvanectlServiceTest, StartAsTheRelaunchDoes) {
    // start is run without a login.
    Result start = ctl({"service", "start"});
    EXPECT_EQ(start.status, 0) << start.err;
    EXPECT_EQ(m_systemctl.recorded(), "record-command [--user] [start] [kelvane.service]\n");

    m_systemctl.use("record-status");
    ::setenv("KELVANE_RECORDER_STATUS", "5", 1);
    // A failing start reports systemctl's exit status and points to service install.
    Result failed = ctl({"service", "start"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "kelvanectl: `systemctl --user start kelvane.service` failed (status 5); the unit is not "
                          "installed (service install)\n");
}

TEST_F(KelvanectlServiceTest, RefusalsAndUsage) {
    // Without the program, install fails with status 1 before any systemctl call.
    fs::remove(m_app + "/kelvane");
    Result noProgram = admin({"service", "install"});
    EXPECT_EQ(noProgram.status, 1);
    EXPECT_EQ(noProgram.err, "kelvanectl: there is no program kelvane in " + m_app + "\n");

    // Each malformed form is a usage error that prints the usage line.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"service"},
                                                 {"service", "frobnicate"},
                                                 {"service", "install", "--now"},
                                                 {"service", "status", "x"}}) {
        Result r = admin(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_NE(r.err.find("usage: kelvanectl service install [--enable] | remove | status | start"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(m_systemctl.recorded(), "");

    m_systemctl.use("record-status");
    ::setenv("KELVANE_RECORDER_STATUS", "1", 1);
    test::writeText(m_app + "/kelvane", "#!/bin/sh\n");
    Result reloadFailed = admin({"service", "install"});
    EXPECT_EQ(reloadFailed.status, 1);
    EXPECT_NE(reloadFailed.err.find("`systemctl --user daemon-reload` failed (status 1)"), std::string::npos)
        << reloadFailed.err;
    EXPECT_TRUE(fs::exists(unitPath())) << "the unit is written; only the reload is left to do";
}
