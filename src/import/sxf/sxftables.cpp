// The object code table (SXF key to F20S code, kind and fixed characteristics) and the
// characteristic table (SXF characteristic to F20S characteristic), with the keys whose
// metric is reshaped.
//
// Both tables are read once per file; every object and every characteristic looks them
// up, so they are indexed once: object rules by their "code*localisation" key in file
// order, characteristic headers by every prefix they begin with (first line wins, which
// keeps the rule that the first header beginning with "@code" decides).

#include <cstdlib>

#include "import/sxf/qkonvsxf_f20m.h"
#include "model/cp1251.h"

namespace {

// Longest header prefix the characteristic index keeps; longer codes are searched
// line by line.
constexpr size_t kMaxHeaderPrefix = 32;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string Line8(const QString& line) {
    std::string s = ToCp1251(line);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// Items of a text, each through its '/'; a last item without '/' runs to the end.
std::vector<std::string_view> CutItems(std::string_view text) {
    std::vector<std::string_view> items;
    size_t start = 0;
    while (start < text.size()) {
        const size_t slash = text.find('/', start);
        const size_t end = slash == std::string_view::npos ? text.size() : slash + 1;
        items.push_back(text.substr(start, end - start));
        start = end;
    }
    return items;
}

// The object key "code*l" a rule line is filed under: its text through the character
// after its first '*'.
bool RuleKey(std::string_view line, std::string& key) {
    const size_t star = line.find('*');
    if (star == std::string_view::npos || star + 1 >= line.size()) return false;
    key.assign(line.substr(0, star + 2));
    return true;
}

}  // namespace

void QKonvSXF_F20M::IndexCodeTables() {
    ktiObj8.clear();
    ktiKhar8.clear();
    ktiObjByKey.clear();
    ktiKharByPrefix.clear();
    ktiObj8.reserve(linesKtiObj.size());
    std::string key;
    for (const QString& l : linesKtiObj) {
        ktiObj8.push_back(Line8(l));
        if (RuleKey(ktiObj8.back(), key)) ktiObjByKey[key].push_back(int(ktiObj8.size()) - 1);
    }
    ktiKhar8.reserve(linesKtiKhar.size());
    for (const QString& l : linesKtiKhar) {
        ktiKhar8.push_back(Line8(l));
        const std::string& s = ktiKhar8.back();
        if (s.empty() || s[0] != '@') continue;
        const int index = int(ktiKhar8.size()) - 1;
        for (size_t n = 1; n <= std::min(s.size(), kMaxHeaderPrefix); ++n)
            ktiKharByPrefix.emplace(s.substr(0, n), index);
    }
    ktiIndexedObj = linesKtiObj.size();
    ktiIndexedKhar = linesKtiKhar.size();
}

int QKonvSXF_F20M::FindObjectCode() {
    semTable.clear();
    if (ktiIndexedObj != linesKtiObj.size() || ktiIndexedKhar != linesKtiKhar.size()) IndexCodeTables();
    const std::string key = ToCp1251(keySxf);
    if (key.empty()) return -1;

    // The candidate lines: those filed under the key, or every line for a key of
    // another form.
    std::vector<int> all;
    const std::vector<int>* candidates = &all;
    std::string filed;
    if (RuleKey(key, filed) && filed == key) {
        const auto it = ktiObjByKey.find(key);
        if (it == ktiObjByKey.end()) return -1;
        candidates = &it->second;
    } else {
        for (int i = 0; i < int(ktiObj8.size()); ++i) all.push_back(i);
    }

    const std::string_view sem(semSxf.data(), std::min<size_t>(semSxf.size(), size_t(std::max(0, lenSemSxf))));
    std::vector<std::string_view> objectItems;
    bool objectCut = false;

    for (int index : *candidates) {
        const std::string_view line = ktiObj8[size_t(index)];
        if (!StartsWith(line, key)) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return -2;
        const std::string_view left = line.substr(0, eq);
        const std::string_view right = line.substr(eq + 1);
        const size_t p = left.find('*');
        if (p == std::string_view::npos) return -3;

        std::vector<std::string_view> conditions;
        const size_t blank = left.find(' ');
        if (blank != std::string_view::npos) {
            if (lenSemSxf <= 0) continue;
            conditions = CutItems(left.substr(blank + 1));
            if (!objectCut) {
                objectItems = CutItems(sem);
                objectCut = true;
            }
            bool fits = true;
            for (std::string_view c : conditions) {
                bool met = false;
                for (std::string_view o : objectItems) {
                    if (o == c) {
                        met = true;
                        break;
                    }
                }
                if (!met) {
                    fits = false;
                    break;
                }
            }
            if (!fits) continue;
        }

        std::string_view fixed;
        const size_t rightBlank = right.find(' ');
        if (rightBlank != std::string_view::npos) fixed = right.substr(rightBlank + 1);
        if (fixed.size() >= size_t(kSemTableSize)) {
            WriteObjectRemark(QStringLiteral("строка таблицы кодов объектов %1 не принята: постоянные "
                                             "характеристики длиннее %2 знаков")
                                  .arg(index + 1)
                                  .arg(kSemTableSize - 1));
            continue;
        }
        codeF20S = FromCp1251(std::string(right.substr(0, std::min(p, right.size()))));
        kindF20S = p + 1 < right.size() ? right[p + 1] : '\0';
        semTable.assign(fixed);

        // The characteristics that selected the rule are not converted a second time.
        const int keepLenSemOut = lenSemOut;
        for (std::string_view c : conditions) {
            const size_t colon = c.find(':');
            if (colon == std::string_view::npos) continue;
            DeleteSemCode(semSxf, c.substr(0, colon + 1));
        }
        if (!conditions.empty()) lenSemSxf = int(semSxf.size());
        lenSemOut = keepLenSemOut;
        return 0;
    }
    return -1;
}

int QKonvSXF_F20M::FindCharacteristic(std::string_view code, std::string_view value, std::string& outCode,
                                      std::string& outValue) {
    if (ktiIndexedObj != linesKtiObj.size() || ktiIndexedKhar != linesKtiKhar.size()) IndexCodeTables();
    outValue.assign(value);
    std::string prefix = "@";
    prefix.append(code);

    int header = -1;
    if (prefix.size() <= kMaxHeaderPrefix) {
        const auto it = ktiKharByPrefix.find(prefix);
        if (it != ktiKharByPrefix.end()) header = it->second;
    } else {
        for (size_t i = 0; i < ktiKhar8.size(); ++i) {
            if (StartsWith(ktiKhar8[i], prefix)) {
                header = int(i);
                break;
            }
        }
    }
    // -1 and -2 both keep the SXF code.
    if (header < 0) {
        outCode.assign(code);
        return -1;
    }
    const std::string& head = ktiKhar8[size_t(header)];
    const size_t eq = head.find('=');
    if (eq != prefix.size()) {
        outCode.assign(code);
        return -2;
    }
    outCode = head.substr(eq + 1);

    const size_t n = ktiKhar8.size();
    size_t i = size_t(header) + 1;
    if (i >= n || StartsWith(ktiKhar8[i], "@")) return 0;
    for (; i < n; ++i) {
        const std::string& line = ktiKhar8[i];
        const size_t leq = line.find('=');
        if (leq != std::string::npos) {
            if (line == "*=*") return 0;
            if (std::string_view(line).substr(0, leq) == value) {
                const std::string right = line.substr(leq + 1);
                const size_t colon = right.find(':');
                if (colon == std::string::npos) {
                    outValue = right;
                } else {
                    outCode = right.substr(0, colon);
                    outValue = right.substr(colon + 1);
                }
                return 0;
            }
        } else if (line == value) {
            return -4;
        }
        if (i + 1 >= n || StartsWith(ktiKhar8[i + 1], "@")) return -3;
    }
    return -3;
}

int QKonvSXF_F20M::SpecialCodeKind() const {
    static const struct {
        const char* key;
        int kind;
    } kKeys[] = {
        {"31135100*0", 1}, {"31135000*0", 1}, {"31136000*0", 1}, {"22241000*2", 2}, {"52400000*2", 2},
        {"53180000*2", 2}, {"71111113*2", 2}, {"53211000*4", 3}, {"53230000*4", 3}, {"61920000*4", 4},
        {"62143230*4", 5}, {"62385200*4", 5}, {"62371000*0", 5},
    };
    for (const auto& k : kKeys)
        if (keySxf == QLatin1String(k.key)) return k.kind;
    return 0;
}
