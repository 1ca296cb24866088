/*
 * Pulls the measured values out of the text a passing test step writes. Each step number has a
 * shape: a pattern with number markers, plus named fields. Match walks the pattern over the text,
 * reading numbers with ReadNumber and requiring every other character to match exactly. StepValues
 * returns the values of the first shape that matches the whole text. RunValues applies this to a
 * run's texts by their index, and StepValueNames lists every field name with its meaning.
 */
#include "tab_logic/step_values.h"

#include <charconv>
#include <cstddef>

namespace tab_logic {

namespace {

struct Field {
    const char* name;
    const char* unit;
    const char* meaning;
};

// The shape of a passing step's text: '#' stands for a whole number, '*' for
// one with a fraction (the GPS step writes its degrees with the locale's
// point or comma), everything else must match as written. The fields name the numbers in order.
struct Shape {
    int step;
    const char* pattern;
    std::vector<Field> fields;
};

const std::vector<Shape>& Shapes() {
    // Steps 9 and 10 share a pattern but give their fields different names. A step without a shape
    // gives no values.
    static const std::vector<Shape> shapes = {
        {1,
         "Освещённость: #,#",
         {{"LIGHT", "", "освещённость, датчик открыт"},
          {"LIGHT_COVER", "", "освещённость, датчик закрыт крышкой"}}},
        {2, "Напряжение: # В", {{"U220", "В", "напряжение сети, измеренное БУС, В"}}},
        {3,
         "Ток: # мА, # мА",
         {{"I_IDLE", "мА", "ток покоя, мА"},
          {"I_LOAD", "мА", "номинальный ток (реле включено), мА"}}},
        {4,
         "U10: #,#,#",
         {{"U10_MOSO_255", "", "управляющее напряжение MOSO при DIMM=255"},
          {"U10_MOSO_128", "", "управляющее напряжение MOSO при DIMM=128"},
          {"U10_MOSO_1", "", "управляющее напряжение MOSO при DIMM=1"}}},
        {5, "U10: #", {{"U10_PHILIPS", "", "управляющее напряжение PHILIPS при DIMM=128"}}},
        {9,
         "RSSI=#,SNR=#",
         {{"RSSI_RX", "дБм", "RSSI приёмника БУС, дБм"},
          {"SNR_RX", "дБ", "SNR приёмника БУС, дБ"}}},
        {10,
         "RSSI=#,SNR=#",
         {{"RSSI_TX", "дБм", "RSSI передатчика БУС на базовой станции, дБм"},
          {"SNR_TX", "дБ", "SNR передатчика БУС на базовой станции, дБ"}}},
        {11,
         "Акс: X=# Y=# Z=#",
         {{"ACC_X", "", "акселерометр, ось X"},
          {"ACC_Y", "", "акселерометр, ось Y"},
          {"ACC_Z", "", "акселерометр, ось Z"}}},
        {12,
         "Ш:* Д:* #c",
         {{"GPS_LAT", "°", "широта GPS, градусы"},
          {"GPS_LON", "°", "долгота GPS, градусы"},
          {"GPS_FIX_S", "с", "время до определения координат GPS, с"}}},
    };
    return shapes;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a number at text[pos]: an optional sign, digits, and with fraction
// a fraction after '.' or ',' unless that character is what the pattern
// expects next.
bool ReadNumber(const std::string& text, size_t& pos, bool fraction, char next, StepValue& out) {
    const size_t start = pos;
    // The sign becomes part of the number's text, but a leading '+' is dropped before conversion,
    // because std::from_chars does not accept it.
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        ++pos;
    }
    const size_t digits = pos;
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
    }
    if (pos == digits) {
        return false;
    }
    // A separator is taken only when a digit follows it and the pattern does not expect that very
    // character next. So "Ш:55,75 Д:37.61 12c" gives 55.75, 37.61 and 12.
    if (fraction && pos + 1 < text.size() && (text[pos] == '.' || text[pos] == ',') &&
        text[pos] != next && IsDigit(text[pos + 1])) {
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            ++pos;
        }
    }
    out.text = text.substr(start, pos - start);
    // out.text keeps the number as written, sign and comma included; only the copy is made
    // convertible.
    std::string number = out.text[0] == '+' ? out.text.substr(1) : out.text;
    for (char& c : number) {
        if (c == ',') {
            c = '.';
        }
    }
    // The whole copy must convert. Text that from_chars cannot take whole, or whose value is out
    // of range, fails the match.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), out.value);
    return ec == std::errc() && end == number.data() + number.size();
}

// Numbers fill the shape's fields in order. For example, "Ток: 12 мА, 150 мА" gives I_IDLE 12 and
// I_LOAD 150.
bool Match(const Shape& shape, const std::string& text, std::vector<StepValue>& values) {
    const std::string pattern = shape.pattern;
    size_t t = 0;
    size_t field = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        // A pattern with more markers than fields refuses the text.
        if (pattern[p] == '#' || pattern[p] == '*') {
            if (field >= shape.fields.size()) {
                return false;
            }
            StepValue v;
            // At the end of the pattern the next character is '\0', which no separator equals.
            const char next = p + 1 < pattern.size() ? pattern[p + 1] : '\0';
            if (!ReadNumber(text, t, pattern[p] == '*', next, v)) {
                return false;
            }
            v.name = shape.fields[field].name;
            v.unit = shape.fields[field].unit;
            ++field;
            values.push_back(std::move(v));
        } else if (t < text.size() && text[t] == pattern[p]) {
            ++t;
        } else {
            return false;
        }
    }
    // The text must end exactly where the pattern does, so "Напряжение: 230 В x" does not match
    // step 2.
    return t == text.size() && field == shape.fields.size();
}

}  // namespace

std::vector<StepValue> StepValues(int step, const std::string& text) {
    for (const Shape& shape : Shapes()) {
        std::vector<StepValue> values;
        if (shape.step == step && Match(shape, text, values)) {
            return values;
        }
    }
    return {};
}

std::vector<StepValue> RunValues(const std::vector<std::string>& texts) {
    std::vector<StepValue> all;
    for (size_t k = 0; k < texts.size(); ++k) {
        // The index in texts is the step number, so texts[0] is step 0, which has no shape.
        for (StepValue& v : StepValues(static_cast<int>(k), texts[k])) {
            all.push_back(std::move(v));
        }
    }
    return all;
}

const std::vector<StepValueName>& StepValueNames() {
    // Built once from the shapes, in their order. Every field name in the shapes differs, so no
    // name repeats.
    static const std::vector<StepValueName> names = [] {
        std::vector<StepValueName> list;
        for (const Shape& shape : Shapes()) {
            for (const Field& f : shape.fields) {
                list.push_back({f.name, f.meaning});
            }
        }
        return list;
    }();
    return names;
}

}  // namespace tab_logic
