// qv-gentree DIR N [SEED]: writes a benchmark tree of N shortcuts under DIR.
#include <cstdio>
#include <cstdlib>

#include "treegen.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: qv-gentree DIR N [SEED]\n");
        return 2;
    }
    CTreeShape shape;
    shape.nLinks = std::atoi(argv[2]);
    if (argc > 3)
        shape.seed = static_cast<unsigned>(std::atoi(argv[3]));
    CTreeStats s = GenerateTree(argv[1], L'B', shape);
    std::printf("%d links: %d valid, %d missing target, %d missing working folder, %d network, %d .url; %lld bytes\n",
                shape.nLinks, s.nValid, s.nMissingTarget, s.nMissingWorkDir, s.nNetwork, s.nUrl, s.nBytes);
    return 0;
}
