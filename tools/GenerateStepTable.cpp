// Writes dsp/BandLimitedStepTable.cpp: the band-limited step's corrections as
// BandLimitedSteps::design() works them out, every float exactly (hexadecimal).
//
//   build/vozarezoza-step-table dsp/BandLimitedStepTable.cpp

#include "dsp/BandLimitedSteps.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vozarezoza-step-table OUTPUT.cpp\n";
        return 2;
    }

    const auto residuals = BandLimitedSteps::design();
    std::ofstream out (argv[1]);
    out << "// Made by vozarezoza-step-table from BandLimitedSteps::design(); do not edit.\n\n"
        << "#include \"dsp/BandLimitedStepTable.h\"\n\n"
        << "const float BandLimitedStepTable::residuals[" << residuals.size() << "] {\n";

    for (size_t i = 0; i < residuals.size(); ++i)
    {
        // Hexadecimal floats, written without the locale: the value to the bit.
        char text[32];
        const auto end = std::to_chars (text, text + sizeof (text), residuals[i], std::chars_format::hex).ptr;
        const std::string number (text, end);
        out << (i % 6 == 0 ? "    " : " ") << (number.front() == '-' ? "-0x" + number.substr (1) : "0x" + number) << "f,"
            << (i % 6 == 5 || i + 1 == residuals.size() ? "\n" : "");
    }

    out << "};\n";
    out.close();

    if (! out)
    {
        std::cerr << "vozarezoza-step-table: cannot write " << argv[1] << "\n";
        return 1;
    }

    return 0;
}
