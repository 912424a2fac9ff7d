// Expressions of the newer map grammar: numbers and texts, unary + and -,
// then * / %, then + and - (a "+" with a text joins texts, a whole number
// joining as an integer), parentheses, the functions abs atan2 ceil cos exp
// floor log pow rand sin sqrt (radians), "distance" (the distance in force)
// and variables ($name), which every file of a route shares. Names match
// without regard to case.
#pragma once

#include "route/MapTokens.h"

namespace route {

struct MapValue {
    Text text;            // a text's
    double number = 0;    // a number's
    bool isText = false;
    bool empty = false;   // left out, or null

    // The number a value stands for (a text read as a number; 0 for none).
    double Number() const;
};

// The variables of one reading.
class MapVariables {
public:
    MapVariables() = default;
    ~MapVariables();
    MapVariables(const MapVariables&) = delete;
    MapVariables& operator=(const MapVariables&) = delete;

    void Set(const TextView& name, const MapValue& value);
    // False when the variable has not been set.
    bool Get(const TextView& name, MapValue* value) const;

private:
    struct Slot {
        double number;
        StringValue* text;  // one reference (nil for a number, or the empty text)
        bool isText;
    };
    orvane::TextInterner names_;  // lower-cased; value: the slot
    orvane::Array<Slot> slots_;
};

// Reads expressions from tokens and works them out.
class MapExpressions {
public:
    explicit MapExpressions(MapVariables* variables) : variables_(variables) {}

    // One expression from the tokens; false when the grammar cannot read it
    // (the tokens then stand where reading stopped), or when it nests too
    // deep or joins too long a text. A variable used
    // before it is set counts 0 and sets *unset.
    bool Read(MapTokens* t, double distance, MapValue* out, bool* unset);

    // rand() starts the same at every reading, so a map is stable over reloads.
    void Restart() { random_ = kSeed; }

private:
    static constexpr uint32_t kSeed = 0x9E3779B9u;

    bool Sum(MapValue* out);
    bool Product(MapValue* out);
    bool Unary(MapValue* out);
    bool Primary(MapValue* out);
    bool Call(const TextView& name, MapValue* out);
    double Random();

    MapVariables* variables_;
    MapTokens* t_ = nullptr;
    double distance_ = 0;
    bool* unset_ = nullptr;
    int32_t depth_ = 0;
    uint32_t random_ = kSeed;
};

// The name as a key of names that match without regard to case: ASCII
// letters lower-cased, ASCII or UTF-8 by its bytes (made into *lowered when
// it is not so already); the view of it either way.
TextView LowerName(const TextView& name, Text* lowered);

}  // namespace route
