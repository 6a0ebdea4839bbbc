// SPDX-License-Identifier: MIT
#pragma once

// Sample year databases: synthetic clients, 1095-B and 1095-C forms and their covered
// individuals, sponsors, 1094-C and ALE group data, all derived from one seed, so that the same
// options always write the same rows. Names are made up and addresses are in DC. Every value is
// one the District takes: SSNs come from the 9xx range that is never issued as an SSN, EINs carry
// prefixes the IRS assigns (made-up numbers that a real employer may happen to hold), telephones
// have 10 digits. The fault clients (withFaults) each break the rules on purpose.

#include <cstdint>
#include <string>
#include <vector>

#include "sampledb/FaultClients.h"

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
    double correctedShare = 0.02; // of clients: such a client files only corrected forms
    double foreignShare = 0.02;
    double voidShare = 0.02;
    double unmarkedShare = 0.02;   // not marked for electronic filing
    double otherStateShare = 0.05; // the person lives outside DC
    int bigClientForms = 0;        // one extra 1095-C client (id BIG1) with this many forms
    bool plain = false;            // unencrypted, for fuzzing corpora
    bool withFaults = false;       // the fault clients (FAULTB, FAULTC, ...) as well
};

// The README's demo: about six clients per family with 5 to 40 forms, a few corrected, foreign
// and void forms, ALE group members, sponsors and a designated government entity.
SampleOptions DemoOptions();

struct SampleSummary {
    int clients = 0;
    std::int64_t forms = 0;
    std::int64_t coveredIndividuals = 0;
    std::vector<PlantedFault> faults; // what the fault clients break, when written
};

// Writes the sample to the path (an existing file is replaced). Throws KorvaError on failure.
SampleSummary WriteSample(const std::string& path, const SampleOptions& options);

} // namespace korva::sample
