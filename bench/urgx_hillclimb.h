// The hill-climb that looks for the slowest title search: random patterns
// and titles, mutated, keeping the slowest.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ClimbResult {
    std::string pattern;
    std::string title;
    double nanoseconds;  // the best of a few timed runs of one search
    long steps;
};

// Climbs from the seeds (patterns, searched on 63-byte titles) for steps
// steps over patterns of at most maxbytes bytes that compile.
ClimbResult climbSlowest(const std::vector<std::string>& seeds, std::size_t maxbytes, long steps,
                         unsigned seed);
