// drel: the command-line front end. Commands arrive with the front-end work;
// for now it answers the version and help options.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "-V") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        std::printf("drel v%s\n", DREL_VERSION);
        return 0;
    }
    std::printf("drel v%s\n", DREL_VERSION);
    return 0;
}
