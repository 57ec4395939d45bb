#pragma once
// A model in the world built from an appearance record. For now only the header read exists,
// and no appearance has a record.

#include "core/Vector3.h"

class Element {
public:
    struct Header {
        float radius = 0.0f;
        Vector3 centre;
        Vector3 vectorB;
        Vector3 vectorC;
    };

    virtual ~Element();

    // The header of the appearance record; false when the appearance has no record.
    static bool readHeader(int appearance, Header& header);
};
