// Polar offsets of the ship's parts from the position antenna in use: from the ship dimensions (metres
// from the bow and athwartships) to a distance in NM and an angle in radians relative to the ship's head,
// so that a part's position follows from a fix by a direct computation along heading + angle. Also the
// hull distances from the reference antenna (metres) and the five corners of the own-ship outline.
//
// ComputeAntennaOffsets() reads its inputs from and writes its results to the installed
// AntennaOffsetHost (the settings record, the main window, the position source selection and the
// own-ship state); the two-argument form is the computation itself.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::setAntennaOffsetHost(&host);
//   orveld::ComputeAntennaOffsets();
#pragma once

#include "chartprogram/common/ShipData.h"

#include <cstdint>

namespace orveld {


struct AntennaOffsetInputs {
    ShipData ship;   // dimensions in metres; *_bow from the bow, *_stbd athwartships
    bool radarOneSelected = true;       // main window's radar-selection flag
    std::int32_t primarySource = -1;    // 0 position 1, 1 position 2, 2 dead reckoning, -1 none
    std::int32_t secondarySource = -1;
    std::int32_t deadReckoningBaseSensor = 0;   // 0 or 1: the sensor the dead-reckoning slot follows
};

struct PolarOffset {
    float distanceNm = 0;
    float angleRad = 0;
};

struct OutlinePoint {
    double distanceNm = 0;
    double angleRad = 0;
};

enum class OutlineCorner { Bow = 0, StarboardShoulder, StarboardQuarter, PortQuarter, PortShoulder };

struct AntennaOffsets {
    PolarOffset sourceAntenna[3];   // antenna offset of each position source slot (0, 1, dead reckoning)
    PolarOffset primary;
    PolarOffset secondary;
    PolarOffset transducer;
    PolarOffset selectedRadar;
    PolarOffset otherRadar;
    PolarOffset midship;
    float hullToBowMetres = 0;
    float hullToSternMetres = 0;
    float hullToStarboardMetres = 0;
    float hullToPortMetres = 0;
    OutlinePoint outline[5];   // indexed by OutlineCorner

    const OutlinePoint& corner(OutlineCorner c) const { return outline[static_cast<int>(c)]; }
};

void ComputeAntennaOffsets(const AntennaOffsetInputs& inputs, AntennaOffsets& offsets);

// Where the program-wide computation takes its inputs and leaves its results.
class AntennaOffsetHost {
public:
    virtual ~AntennaOffsetHost() = default;
    virtual AntennaOffsetInputs antennaOffsetInputs() = 0;
    virtual void storeAntennaOffsets(const AntennaOffsets& offsets) = 0;
};

void setAntennaOffsetHost(AntennaOffsetHost* host);

// Recomputes every offset from the host's present inputs; does nothing without a host.
void ComputeAntennaOffsets();

}  // namespace orveld
