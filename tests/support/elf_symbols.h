// The symbols of a built ELF file (a shared library, or every object of a static archive), read
// from the file itself so that the tests need no binutils of the target.
#ifndef QV_ELF_SYMBOLS_H
#define QV_ELF_SYMBOLS_H

#include <string>
#include <vector>

namespace qvtest {

struct ElfSymbol {
    std::string name;
    std::string member;  // the archive member that defines or uses it; "" for a plain ELF file
    unsigned bind = 0;   // STB_*
    unsigned type = 0;   // STT_*
    unsigned visibility = 0;  // STV_*
    bool defined = false;
};

enum class SymbolTable { kDynamic, kFull };

// The symbols of the table of an ELF file, or the global symbols of every ELF member of an ar
// archive (kFull only). False with the reason in err when the file cannot be read or is no ELF of
// this machine's byte order.
bool readElfSymbols(const std::string& path, SymbolTable table, std::vector<ElfSymbol>& out, std::string& err);

}  // namespace qvtest

#endif
