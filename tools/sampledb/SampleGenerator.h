// SPDX-License-Identifier: MIT
#pragma once

// Sample year databases: synthetic clients, 1095-B and 1095-C forms and their covered
// individuals, sponsors, 1094-C and ALE group data, all derived from one seed, so that the same
// options always write the same rows. Names are made up and addresses are in DC; identification
// numbers use ranges that are never issued (SSNs from 900, EINs from 00).

#include <cstdint>
#include <string>

namespace korva::sample {

struct Range {
    int min = 0;
    int max = 0;
};

struct SampleOptions {
    std::uint32_t seed = 2019;
    int clientsPerFamily = 100;
    Range formsPerClient{1000, 1000};
    double selfInsuredShare = 0.4; // of 1095-C forms; only these list covered individuals
    Range coveredC{1, 4};          // per self-insured 1095-C form
    Range coveredB{0, 3};          // per 1095-B form
    int sponsors = 20;
    double correctedShare = 0.02;
    double foreignShare = 0.02;
    double voidShare = 0.02;
    double unmarkedShare = 0.02;   // not marked for electronic filing
    double otherStateShare = 0.05; // the person lives outside DC
    int bigClientForms = 0;        // one extra 1095-C client (id BIG1) with this many forms
    bool plain = false;            // unencrypted, for fuzzing corpora
};

// The README's demo: about six clients per family with 5 to 40 forms, a few corrected, foreign
// and void forms, ALE group members, sponsors and a designated government entity.
SampleOptions DemoOptions();

struct SampleSummary {
    int clients = 0;
    std::int64_t forms = 0;
    std::int64_t coveredIndividuals = 0;
};

// Writes the sample to the path (an existing file is replaced). Throws KorvaError on failure.
SampleSummary WriteSample(const std::string& path, const SampleOptions& options);

} // namespace korva::sample
