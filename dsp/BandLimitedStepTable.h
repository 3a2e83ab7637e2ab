#pragma once

/**
    The band-limited step's corrections, sampled 64 times per sample over 32 samples, as
    BandLimitedSteps::design() works them out. BandLimitedStepTable.cpp is made by
    vozarezoza-step-table (the numbers exactly, in hexadecimal), never edited by hand; a test
    checks that it still is what the design gives.
*/
namespace BandLimitedStepTable
{
    extern const float residuals[2049];
}
