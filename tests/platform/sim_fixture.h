// A test fixture that runs the simulated backend on a system file of its own
// in a fresh temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backend.h"

// Compared without regard to key order.
using Json = nlohmann::json;

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the system file and starts the backend on it.
    void start(const std::string& system, std::vector<std::string> args = {"taskherd"});
    // Writes the system file and starts the backend; the start's code and
    // what it printed on stderr.
    int start_failing(const std::string& system, std::string* err);

    void write_raw(const std::string& text) const;
    // Waits long enough for the backend to look at the file again.
    static void let_the_backend_look();
    std::string read_raw() const;
    Json file() const;
    // Changes the file as another program would: under PATH.lock, through a
    // temporary file renamed over PATH.
    void write_external(const Json& doc) const;
    // Writes back and returns the events of the file.
    Json finish_events();

    std::string dir_;
    std::string path_;

private:
    int start_with(const std::string& system, std::string* err);

    std::vector<std::string> args_;
    std::vector<char*> argv_;
};

// Events of `events` whose "call" is `call`.
std::vector<Json> events_of(const Json& events, const std::string& call);
