// looper-scenario SCRIPT: runs a looper scenario script and prints what happened.

#include "engine/scenario/LooperScenario.h"

#include <fstream>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: looper-scenario SCRIPT\n";
        return 2;
    }

    std::ifstream script (argv[1]);

    if (!script)
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }

    return Work::Testing::RunLooperScenario (script, std::cout, std::cerr);
}
