#include "CtlFrame.h"

#include <clocale>
#include <iostream>

int main(int argc, char** argv) {
    // Dates on screen follow the user's locale as in the windows; numbers and files stay in the C locale.
    std::setlocale(LC_TIME, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    return kelvane::ctl::runCtl(args, std::cout, std::cerr);
}
