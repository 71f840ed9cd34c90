/*
 * Maps font names found in documents to the family used in their place, by exact lookup in
 * constant tables. The font type and language slot decide which tables are searched: type 2 opens
 * the HFT tables, slot 1 adds the Latin one, and the general table serves every type. A separate
 * lookup names the width records of an HFT face, so one face can be drawn in one family and
 * measured by another. Nothing is cached or changed at run time, so the functions can be called in
 * any order, and an empty optional means the name has no entry.
 */
#include "renderer/legacy_font_names.h"

#include <array>
#include <utility>

namespace drel::text {
namespace {

using Entry = std::pair<std::string_view, std::string_view>;  // name -> family

// Replacement families, returned to the caller with exactly this spelling. None of them is itself
// a key in the tables below, so one lookup gives the final name and a second lookup on the result
// finds nothing.
constexpr std::string_view kDotum = "돋움";
constexpr std::string_view kGulim = "굴림";
constexpr std::string_view kGungsuh = "궁서";
constexpr std::string_view kBatang = "바탕";
constexpr std::string_view kHyGyeonGothic = "HY견고딕";
constexpr std::string_view kHyGyeonMyeongjo = "HY견명조";
constexpr std::string_view kHySinMyeongjo = "HY신명조";
constexpr std::string_view kHyJungGothic = "HY중고딕";
constexpr std::string_view kHyGraphic = "HY그래픽";
constexpr std::string_view kHyHeadline = "HY헤드라인M";
constexpr std::string_view kYangjaeTeunteun = "양재튼튼체B";
constexpr std::string_view kHcrBatang = "함초롬바탕";
constexpr std::string_view kHcrDotum = "함초롬돋움";
constexpr std::string_view kMalgun = "맑은 고딕";
constexpr std::string_view kPalatino = "Palatino Linotype";
constexpr std::string_view kCalibri = "Calibri";
constexpr std::string_view kSpoqa = "SpoqaHanSans";

// HFT families, any language slot.
constexpr std::array kHftAnySlot = {
    Entry{"고딕", kDotum}, Entry{"딸기", kDotum}, Entry{"샘물", kDotum}, Entry{"#수암A", kDotum},
    Entry{"#수암B", kDotum}, Entry{"가는한", kDotum}, Entry{"굵은한", kDotum}, Entry{"복숭아", kDotum},
    Entry{"시스템", kDotum}, Entry{"옥수수", kDotum}, Entry{"중간한", kDotum}, Entry{"#디나루", kDotum},
    Entry{"#세고딕", kDotum}, Entry{"#세나루", kDotum}, Entry{"#중고딕", kDotum}, Entry{"#태고딕", kDotum},
    Entry{"태 나무", kDotum}, Entry{"문화돋움", kDotum}, Entry{"휴먼고딕", kDotum}, Entry{"휴먼옛체", kDotum},
    Entry{"#신디나루", kDotum}, Entry{"#신문고딕", kDotum}, Entry{"#신문태고", kDotum},
    Entry{"#신세고딕", kDotum}, Entry{"#신세나루", kDotum}, Entry{"양재 매화", kDotum},
    Entry{"양재 샤넬", kDotum}, Entry{"양재 소슬", kDotum}, Entry{"HY둥근고딕", kDotum},
    Entry{"신명 디나루", kDotum}, Entry{"신명 세고딕", kDotum}, Entry{"신명 세나루", kDotum},
    Entry{"양재 본목각M", kDotum}, Entry{"문화돋움제목", kDotum}, Entry{"휴먼가는샘체", kDotum},
    Entry{"휴먼가는팸체", kDotum}, Entry{"휴먼굵은샘체", kDotum}, Entry{"휴먼굵은팸체", kDotum},
    Entry{"휴먼중간샘체", kDotum}, Entry{"휴먼중간팸체", kDotum},

    Entry{"수식", kHySinMyeongjo}, Entry{"옛한글", kHySinMyeongjo}, Entry{"#견명조", kHySinMyeongjo},
    Entry{"#세명조", kHySinMyeongjo}, Entry{"#신명조", kHySinMyeongjo}, Entry{"#중명조", kHySinMyeongjo},
    Entry{"#태명조", kHySinMyeongjo}, Entry{"#화명조A", kHySinMyeongjo}, Entry{"#화명조B", kHySinMyeongjo},
    Entry{"문화바탕", kHySinMyeongjo}, Entry{"문화쓰기", kHySinMyeongjo}, Entry{"#신문명조", kHySinMyeongjo},
    Entry{"#신문태명", kHySinMyeongjo}, Entry{"#신중명조", kHySinMyeongjo}, Entry{"#신태명조", kHySinMyeongjo},
    Entry{"#태신명조", kHySinMyeongjo}, Entry{"한양신명조", kHySinMyeongjo},
    Entry{"신명 세명조", kHySinMyeongjo}, Entry{"신명 순명조", kHySinMyeongjo},
    Entry{"신명 신명조", kHySinMyeongjo}, Entry{"신명 중명조", kHySinMyeongjo},
    Entry{"신명 태명조", kHySinMyeongjo}, Entry{"문화바탕제목", kHySinMyeongjo},
    Entry{"문화쓰기흘림", kHySinMyeongjo}, Entry{"신명 신문명조", kHySinMyeongjo},
    Entry{"신명 신신명조", kHySinMyeongjo}, Entry{"양재 다운명조M", kHySinMyeongjo},

    Entry{"가지", kHyGyeonMyeongjo}, Entry{"명조", kHyGyeonMyeongjo}, Entry{"오이", kHyGyeonMyeongjo},
    Entry{"필기", kHyGyeonMyeongjo}, Entry{"타이프", kHyGyeonMyeongjo}, Entry{"가는공한", kHyGyeonMyeongjo},
    Entry{"굵은공한", kHyGyeonMyeongjo}, Entry{"중간공한", kHyGyeonMyeongjo},
    Entry{"양재 둘기", kHyGyeonMyeongjo}, Entry{"한양견명조", kHyGyeonMyeongjo},
    Entry{"신명 견명조", kHyGyeonMyeongjo}, Entry{"태 헤드라인D", kHyGyeonMyeongjo},
    Entry{"한글 풀어쓰기", kHyGyeonMyeongjo},

    Entry{"#빅", kHyGyeonGothic}, Entry{"양재 와당", kHyGyeonGothic}, Entry{"양재 참숯B", kHyGyeonGothic},
    Entry{"한양견고딕", kHyGyeonGothic}, Entry{"신명 견고딕", kHyGyeonGothic},
    Entry{"양재 이니셜", kHyGyeonGothic}, Entry{"태 헤드라인T", kHyGyeonGothic},

    Entry{"#공작", kGulim}, Entry{"강낭콩", kGulim}, Entry{"#그래픽", kGulim}, Entry{"#신그래픽", kGulim},
    Entry{"한양그래픽", kGulim}, Entry{"신명 신그래픽", kGulim},

    Entry{"#궁서", kGungsuh}, Entry{"한양궁서", kGungsuh}, Entry{"신명 궁서", kGungsuh},

    Entry{"한양중고딕", kHyJungGothic}, Entry{"신명 중고딕", kHyJungGothic}, Entry{"신명 태고딕", kHyJungGothic},

    Entry{"태 가는 헤드라인D", kHyHeadline}, Entry{"태 가는 헤드라인T", kHyHeadline},

    Entry{"HCI Poppy", kPalatino},
    Entry{"산세리프", kCalibri},
    Entry{"양재 튼튼B", kYangjaeTeunteun},
    Entry{"신명 태그래픽", kHyGraphic},
};

// HFT families of the Latin slot only.
constexpr std::array kHftLatinSlot = {
    Entry{"HCI Tulip", kHyGyeonMyeongjo}, Entry{"펜흘림", kHyGyeonMyeongjo},
    Entry{"Liberty BT", kHyGyeonMyeongjo}, Entry{"Stencil BT", kHyGyeonMyeongjo},
    Entry{"Bodoni Bd BT", kHyGyeonMyeongjo}, Entry{"Bodoni Bk BT", kHyGyeonMyeongjo},
    Entry{"GoudyOlSt BT", kHyGyeonMyeongjo}, Entry{"Cooper Blk BT", kHyGyeonMyeongjo},
    Entry{"HCI Centaurea", kHyGyeonMyeongjo}, Entry{"ParkAvenue BT", kHyGyeonMyeongjo},
    Entry{"AmeriGarmnd BT", kHyGyeonMyeongjo}, Entry{"Baskerville BT", kHyGyeonMyeongjo},
    Entry{"BrushScript BT", kHyGyeonMyeongjo}, Entry{"CentSchbook BT", kHyGyeonMyeongjo},
    Entry{"HCI Bellflower", kHyGyeonMyeongjo}, Entry{"MurrayHill Bd BT", kHyGyeonMyeongjo},
    Entry{"HCI Morning Glory", kHyGyeonMyeongjo}, Entry{"CommercialScript BT", kHyGyeonMyeongjo},

    Entry{"Hobo BT", kHyJungGothic}, Entry{"HCI Acacia", kHyJungGothic}, Entry{"Orbit-B BT", kHyJungGothic},
    Entry{"Swis721 BT", kHyJungGothic}, Entry{"DomCasual BT", kHyJungGothic},
    Entry{"Blippo Blk BT", kHyJungGothic}, Entry{"HCI Hollyhock", kHyJungGothic},
    Entry{"Newtext Bk BT", kHyJungGothic}, Entry{"Freehand591 BT", kHyJungGothic},
    Entry{"FuturaBlack BT", kHyJungGothic}, Entry{"BernhardFashion BT", kHyJungGothic},
    Entry{"BroadwayEngraved BT", kHyJungGothic}, Entry{"HCI Hollyhock Narrow", kHyJungGothic},
    Entry{"가는안상수체영문", kHyJungGothic}, Entry{"굵은안상수체영문", kHyJungGothic},
    Entry{"중간안상수체영문", kHyJungGothic},

    Entry{"OCR-A BT", kCalibri}, Entry{"OCR-B-10 BT", kCalibri}, Entry{"Orator10 BT", kCalibri},
    Entry{"Courier10 BT", kCalibri}, Entry{"HCI Columbine", kCalibri},
};

// Any font type, any slot.
constexpr std::array kAnyFace = {
    Entry{"Gulimche", kDotum}, Entry{"백묵 돋움", kDotum}, Entry{"가는안상수체", kDotum},
    Entry{"굵은안상수체", kDotum}, Entry{"중간안상수체", kDotum}, Entry{"백묵 헤드라인", kDotum},
    Entry{"Tahoma", kHcrDotum}, Entry{"새굴림", kHcrDotum}, Entry{"새돋움", kHcrDotum},
    Entry{"한컴돋움", kHcrDotum}, Entry{"MS Sans Serif", kHcrDotum},
    Entry{"새궁서", kHcrBatang}, Entry{"새바탕", kHcrBatang}, Entry{"한컴바탕", kHcrBatang},
    Entry{"Gulim", kGulim}, Entry{"백묵 굴림", kGulim},
    Entry{"HY그래픽M", kHyGraphic},
    Entry{"SPOQAHANSANS", kSpoqa},
    Entry{"휴먼명조", kHySinMyeongjo},
    Entry{"Malgun Gothic", kMalgun},
    Entry{"백묵 바탕", kBatang},
    Entry{"HYHeadLine Medium", kHyHeadline},
};

// HFT faces with width records of their own (tools/fit_face_widths.py).
constexpr std::array kHftFittedFaces = {
    Entry{"한양신명조", "Hanyang Sinmyeongjo"},
};

// The array sizes are deduced from the initialisers, so adding or removing an entry must change
// the count here too, or the build stops. The counts don't catch a misspelt or repeated name.
static_assert(kHftAnySlot.size() == 105);
static_assert(kHftLatinSlot.size() == 39);
static_assert(kAnyFace.size() == 22);

// Linear search in which the first match wins, so a repeated key further down would have no
// effect. The result views a string literal, not `name`, and stays valid after the caller's string
// is gone.
template <size_t N>
std::optional<std::string_view> find(const std::array<Entry, N>& table, std::string_view name) {
    // Names must match byte for byte, including case, spaces and a leading '#': "Gulimche" is
    // found, "GulimChe" is not. Unequal lengths are ruled out before the bytes are compared.
    for (const auto& [key, family] : table)
        if (key.size() == name.size() && key == name) return family;
    return std::nullopt;
}

}  // namespace

// Looks at the name alone, without font type or slot, so a true result doesn't promise a
// substitution. "Hobo BT" is true here, yet substitute_legacy_font_name returns nothing for it
// with type 2 in slot 0.
bool is_legacy_hft_family(std::string_view name) {
    return !name.empty() && (find(kHftAnySlot, name) || find(kHftLatinSlot, name));
}

// Gives the name to look up widths by, not the family to draw with. For "한양신명조" of type 2 this
// returns "Hanyang Sinmyeongjo", while substitute_legacy_font_name returns "HY신명조".
std::optional<std::string_view> hft_face_metrics_family(std::string_view name, uint8_t font_type) {
    if (font_type != 2) return std::nullopt;
    return find(kHftFittedFaces, name);
}

// Tries the tables from the most restricted use to the general one and returns the first hit.
// Without a hit the caller gets nothing back and has to go on with the name it has.
std::optional<std::string_view> substitute_legacy_font_name(std::string_view name, uint8_t font_type,
                                                            uint8_t lang_slot) {
    if (name.empty()) return std::nullopt;
    const bool hft = font_type == 2;
    if (hft) {
        if (auto f = find(kHftAnySlot, name)) return f;
        // A Latin HFT name in another slot is not replaced by this table; it goes on to the
        // general lookup below.
        if (lang_slot == 1)
            if (auto f = find(kHftLatinSlot, name)) return f;
    }
    // Reached by type 2 fonts as well when the HFT tables miss: "휴먼명조" becomes "HY신명조" whatever
    // its type.
    if (auto f = find(kAnyFace, name)) return f;
    // Kept out of kAnyFace because it depends on the slot: in slots other than 1 the name stays
    // unreplaced.
    if (lang_slot == 1 && name == "Times New Roman") return kHcrBatang;
    return std::nullopt;
}

}  // namespace drel::text
