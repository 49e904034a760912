// The temporary-directory fixture of the simulated-backend tests.
#include "sim_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/sim/sim_testing.h"

// Gives each test its own temporary directory with a system.json that TASKHERD_SYSTEM points to,
// and runs the simulated backend inside the test process. Both ways of starting fill args_ and
// argv_, then share one path that writes the file, resets and starts. Afterwards a test can
// replace the file under a lock, or finish the platform and read back the recorded events.
void SimTest::SetUp() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "simtest.XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    // mkdtemp has filled in the XXXXXX inside tmpl, so the real name is known only now.
    dir_ = tmpl;
    path_ = dir_ + "/system.json";
    setenv("TASKHERD_SYSTEM", path_.c_str(), 1);
    unsetenv("TASKHERD_SIM_SELF");
}

void SimTest::TearDown() {
    sim_reset();
    std::filesystem::remove_all(dir_);
}

void SimTest::start(const std::string& system, std::vector<std::string> args) {
    args_ = std::move(args);
    argv_.clear();
    // These pointers lead into the strings of args_, which must stay unchanged while argv_ is in
    // use.
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    std::string err;
    ASSERT_EQ(start_with(system, &err), 0) << err;
}

int SimTest::start_failing(const std::string& system, std::string* err) {
    args_ = {"taskherd"};
    argv_ = {args_[0].data(), nullptr};
    return start_with(system, err);
}

int SimTest::start_with(const std::string& system, std::string* err) {
    write_raw(system);
    sim_reset();
    testing::internal::CaptureStderr();
    int rc = platform_start(static_cast<int>(args_.size()), argv_.data());
    *err = testing::internal::GetCapturedStderr();
    return rc;
}

void SimTest::write_raw(const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the text is written before the
    // wait.
    std::ofstream(path_, std::ios::binary) << text;
    let_the_backend_look();
}

void SimTest::let_the_backend_look() {
    // The backend looks at the file's stamp at most once a millisecond.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::string SimTest::read_raw() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Json SimTest::file() const { return Json::parse(read_raw()); }

void SimTest::write_external(const Json& doc) const {
    // The lock is a file of its own because the rename below replaces system.json itself.
    int fd = open((path_ + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    std::string tmp = path_ + ".external";
    std::ofstream(tmp, std::ios::binary) << doc.dump(1);
    // Readers see the old document or the new one, never half of one.
    ASSERT_EQ(rename(tmp.c_str(), path_.c_str()), 0);
    close(fd);
    let_the_backend_look();
}

Json SimTest::finish_events() {
    platform_finish();
    Json doc = file();
    return doc.contains("events") ? doc["events"] : Json::array();
}

std::vector<Json> events_of(const Json& events, const std::string& call) {
    std::vector<Json> out;
    for (const Json& e : events) {
        // An event without "call" counts as "" instead of throwing.
        if (e.value("call", "") == call) out.push_back(e);
    }
    return out;
}
