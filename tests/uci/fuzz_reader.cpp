// The reader under libFuzzer: no input may crash it, whatever it reads the writer must write
// back, and that must read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qvuci.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qvuci::Package pkg;
    qvuci::Error err;
    if (qvuci::parse(text, "network", pkg, err)) {
        std::string out;
        if (!qvuci::serialize(pkg, out, err)) abort();
        qvuci::Package back;
        if (!qvuci::parse(out, "network", back, err)) abort();
        std::string again;
        if (!qvuci::serialize(back, again, err) || again != out) abort();
        for (const auto& s : pkg.sections) (void)pkg.sectionIndex("@" + s.type + "[-1]");
    } else if (err.line < 1) {
        abort();  // every reading error names its line
    }
    std::vector<qvuci::Change> changes;
    if (qvuci::parseChanges(text, changes, err)) {
        for (const auto& c : changes) qvuci::applyChange(pkg, c, err);
    }
    return 0;
}
