#pragma once
// Per type number 0 to 7999, the bounding sphere and two further vectors of the type's appearance,
// cached in dimension.dat of the static folder: the four arrays radius, centre, vectorB and vectorC,
// little-endian floats with no header, 320,000 bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/Vector3.h"

class TypeDimensionCache {
public:
    static constexpr int typeCount = 8000;
    static constexpr std::size_t fileSize = typeCount * 4u * 10u;
    static constexpr int firstTreeMap = 1;
    static constexpr int lastTreeMap = 90;

    // Once per run: reads dimension.dat, or builds it and the space trees when it is missing.
    static void load();
    // Rebuilds the space trees of maps 1 to 90 in treedat.flx from the enclosed spaces, when the
    // system exists; done with every build of dimension.dat.
    static void rebuildSpaceTrees();
    // Reads each type's appearance header (radius -1 and zero vectors for a type without one) and
    // writes dimension.dat.
    static void build();

    // Fills the arrays from the file's bytes in array order as far as they go; the rest stay zero.
    static void readFrom(std::span<const std::uint8_t> bytes);
    static std::vector<std::uint8_t> bytes();

    static float radius(int type);
    static Vector3 centre(int type);
    static Vector3 vectorB(int type);
    static Vector3 vectorC(int type);

    // Forgets what was loaded, so that the next load reads the file again.
    static void reset();

private:
    static bool loaded_;
};
