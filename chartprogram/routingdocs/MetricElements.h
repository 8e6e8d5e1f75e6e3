// Ship-motion, stability and strength results of one leg of an evaluated route: accelerations, metrics
// with their advice arrays, dynamic stability, heel angles, bending moments, LNG tank sloshing and
// motions.
//
// Main thread only. Numbers and truth values are public members; children and lists are owned.
#pragma once

#include "chartprogram/routingdocs/SWRoutingElement.h"
#include "chartprogram/routingdocs/ValueElements.h"

#include <memory>
#include <string>

namespace orveld::SWRouting {

// One row of advice values. DoubleMetric keeps a list of these, so its advice is a list of lists
// whose rows may differ in length.
class ArrayOfDoubleType final : public SWRoutingElement<ArrayOfDoubleType, 7819> {
public:
    // Static, so the table can be had without an instance. It is defined in the matching .cpp
    // file, where a new member also needs a row to be read and written.
    static const engine::Schema& Schema();

    // Appends and takes ownership, so the order of the calls is the order of the values in the
    // array.
    void AddDouble(xmlBOwned<sw_double> d) { xmlb::listAdd(*this, Items, d.Take()); }
    int DoubleCount() const { return static_cast<int>(xmlb::listCount(Items)); }

    xmlBList<sw_double> Items;
};

// The same shape as ArrayOfDoubleType with truth-value elements, and the row type of BoolMetric's
// advice.
class ArrayOfBooleanType final : public SWRoutingElement<ArrayOfBooleanType, 7822> {
public:
    static const engine::Schema& Schema();

    void AddBoolean(xmlBOwned<boolean_element> b) { xmlb::listAdd(*this, Items, b.Take()); }
    int BooleanCount() const { return static_cast<int>(xmlb::listCount(Items)); }

    xmlBList<boolean_element> Items;
};

// Stands under the name of the metric it carries ("Longitudinal", "Heave", ...).
class DoubleMetric final : public SWRoutingElement<DoubleMetric, 7818> {
public:
    static const engine::Schema& Schema();

    void AddArrayOfDouble(xmlBOwned<ArrayOfDoubleType> a) { xmlb::listAdd(*this, Advice, a.Take()); }
    // Counts the arrays, not the numbers in them: two arrays of three values give 2, and each
    // array's DoubleCount gives 3.
    int ArrayOfDoubleCount() const { return static_cast<int>(xmlb::listCount(Advice)); }

    xmlBList<ArrayOfDoubleType> Advice;
    // Has no presence flag. A metric that is missing as a whole shows as a null pointer in its
    // owner, so test that pointer before taking 0.0 as a result.
    double Value = 0.0;
};

// Stands under "SurfAndBroach" and "SyncRolling".
class BoolMetric final : public SWRoutingElement<BoolMetric, 7821> {
public:
    static const engine::Schema& Schema();

    void AddArrayOfBoolean(xmlBOwned<ArrayOfBooleanType> a) { xmlb::listAdd(*this, Advice, a.Take()); }
    int ArrayOfBooleanCount() const { return static_cast<int>(xmlb::listCount(Advice)); }

    xmlBList<ArrayOfBooleanType> Advice;
    // A truth value kept as int, as elsewhere in these classes: test it for zero or non-zero.
    int Value = 0;
};

// The accelerations at one position. Dynamics keeps a list of these, one object for each position
// reported.
class Acceleration final : public SWRoutingElement<Acceleration, 7817> {
public:
    static const engine::Schema& Schema();

    // Replaces and destroys the metric held before. The other two directions are not touched.
    void SetLongitudinal(xmlBOwned<DoubleMetric> m) { Longitudinal = m.Take(); }
    void SetTransverse(xmlBOwned<DoubleMetric> m) { Transverse = m.Take(); }
    void SetVertical(xmlBOwned<DoubleMetric> m) { Vertical = m.Take(); }

    // Any of the three can be null while the others are set, because the content table makes each
    // one optional.
    std::unique_ptr<DoubleMetric> Longitudinal;
    std::unique_ptr<DoubleMetric> Transverse;
    std::unique_ptr<DoubleMetric> Vertical;
    double Position = 0.0;
};

// Groups four independent results. The two indices carry numbers and the other two carry truth
// values, so their metric classes differ and so do the types of their setters.
class DynamicStability final : public SWRoutingElement<DynamicStability, 7820> {
public:
    static const engine::Schema& Schema();

    void SetLossOfStabIndex(xmlBOwned<DoubleMetric> m) { LossOfStabIndex = m.Take(); }
    void SetParamRollIndex(xmlBOwned<DoubleMetric> m) { ParamRollIndex = m.Take(); }
    void SetSurfAndBroach(xmlBOwned<BoolMetric> m) { SurfAndBroach = m.Take(); }
    void SetSyncRolling(xmlBOwned<BoolMetric> m) { SyncRolling = m.Take(); }

    std::unique_ptr<DoubleMetric> LossOfStabIndex;
    std::unique_ptr<DoubleMetric> ParamRollIndex;
    std::unique_ptr<BoolMetric> SurfAndBroach;
    std::unique_ptr<BoolMetric> SyncRolling;
};

class EffectiveHeelAngle final : public SWRoutingElement<EffectiveHeelAngle, 7823> {
public:
    static const engine::Schema& Schema();

    void SetAmplitude(xmlBOwned<DoubleMetric> m) { Amplitude = m.Take(); }

    // Null when no amplitude was given, even though Position is set.
    std::unique_ptr<DoubleMetric> Amplitude;
    double Position = 0.0;
};

// Stands under "MaxMoment" and "BendingMoment".
class BendingMoment final : public SWRoutingElement<BendingMoment, 7825> {
public:
    static const engine::Schema& Schema();

    void SetAmplitude(xmlBOwned<DoubleMetric> m) { Amplitude = m.Take(); }

    std::unique_ptr<DoubleMetric> Amplitude;
    // Required in the content table, unlike the amplitude beside it.
    double Coordinate = 0.0;
};

// Combines one maximum with the list of moments. Nothing here derives one from the other, so
// adding a moment leaves MaxMoment unchanged.
class GirderBendingMoment final : public SWRoutingElement<GirderBendingMoment, 7824> {
public:
    static const engine::Schema& Schema();

    void SetMaxMoment(xmlBOwned<BendingMoment> m) { MaxMoment = m.Take(); }
    void AddBendingMoment(xmlBOwned<BendingMoment> m) { xmlb::listAdd(*this, Moments, m.Take()); }
    int BendingMomentCount() const { return static_cast<int>(xmlb::listCount(Moments)); }

    // An object of its own, not a pointer into Moments. It stays valid whatever happens to the
    // list, and comparing addresses won't find it there.
    std::unique_ptr<BendingMoment> MaxMoment;
    xmlBList<BendingMoment> Moments;
};

// The sloshing indices of one tank. Dynamics holds these in a list, and TankId tells the entries
// apart.
class LngTankSloshing final : public SWRoutingElement<LngTankSloshing, 7826> {
public:
    static const engine::Schema& Schema();

    void SetLongitudinalIndex(xmlBOwned<DoubleMetric> m) { LongitudinalIndex = m.Take(); }
    void SetTransverseIndex(xmlBOwned<DoubleMetric> m) { TransverseIndex = m.Take(); }
    void SetTankId(xmlBOwnedText t) { TankId = t.Take(); }

    std::unique_ptr<DoubleMetric> LongitudinalIndex;
    std::unique_ptr<DoubleMetric> TransverseIndex;
    // Null when the element was missing, so check it before comparing ids.
    std::unique_ptr<std::string> TankId;
};

class RelativeMotion final : public SWRoutingElement<RelativeMotion, 7827> {
public:
    static const engine::Schema& Schema();

    void SetBottomSlamming(xmlBOwned<DoubleMetric> m) { BottomSlamming = m.Take(); }
    void SetGreenWater(xmlBOwned<DoubleMetric> m) { GreenWater = m.Take(); }
    void SetPropEmergence(xmlBOwned<DoubleMetric> m) { PropEmergence = m.Take(); }

    // The three metrics are independent and each may be null.
    std::unique_ptr<DoubleMetric> BottomSlamming;
    std::unique_ptr<DoubleMetric> GreenWater;
    std::unique_ptr<DoubleMetric> PropEmergence;
};

// A single object per leg, held by Dynamics as RigidBodyMotions, with one optional metric for each
// of the six motions.
class BodyMotion final : public SWRoutingElement<BodyMotion, 7828> {
public:
    static const engine::Schema& Schema();

    void SetHeave(xmlBOwned<DoubleMetric> m) { Heave = m.Take(); }
    void SetPitch(xmlBOwned<DoubleMetric> m) { Pitch = m.Take(); }
    void SetRoll(xmlBOwned<DoubleMetric> m) { Roll = m.Take(); }
    void SetSurge(xmlBOwned<DoubleMetric> m) { Surge = m.Take(); }
    void SetSway(xmlBOwned<DoubleMetric> m) { Sway = m.Take(); }
    void SetYaw(xmlBOwned<DoubleMetric> m) { Yaw = m.Take(); }

    // Each member's name is also the name of its XML element in the content table, and the setters
    // are the way to replace one without handling the old object.
    std::unique_ptr<DoubleMetric> Heave;
    std::unique_ptr<DoubleMetric> Pitch;
    std::unique_ptr<DoubleMetric> Roll;
    std::unique_ptr<DoubleMetric> Surge;
    std::unique_ptr<DoubleMetric> Sway;
    std::unique_ptr<DoubleMetric> Yaw;
};

}  // namespace orveld::SWRouting
