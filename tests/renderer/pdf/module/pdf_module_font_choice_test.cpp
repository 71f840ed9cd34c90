// The PDF module's font match and sort, which the text library's calls reach
// instead of fontconfig's: the same fonts and lists as fontconfig's own,
// whatever the size, the caller's copy of the font list or the threads asking
// at once.
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "renderer/pdf/pdf_backend.h"

namespace drel::render {
namespace {

using Sort = FcFontSet* (*)(FcConfig*, FcFontSet**, int, FcPattern*, FcBool, FcCharSet**, FcResult*);
using Match = FcPattern* (*)(FcConfig*, FcFontSet**, int, FcPattern*, FcResult*);

// fontconfig's functions, from the library the module brought in (the tests
// use its headers only, as the program does).
struct Fontconfig {
    // Must be set before get is called: on glibc a null handle stands for the global search order,
    // so a lookup would then find the functions that callers share and not the library's own.
    void* lib = nullptr;
    template <typename F>
    F get(const char* name) const {
        // F has to be the C signature of the named function, which the compiler cannot check here.
        // A name the library lacks gives null.
        return reinterpret_cast<F>(dlsym(lib, name));
    }
};

// Holds two routes to the same functions: own_ and own_match_ come from the handle of fontconfig's
// library, shared_ and shared_match_ from the process-wide lookup. The tests take the first route
// as the reference and ask both with equal input. gtest makes a new fixture for each test, so
// patterns and configuration are not carried over.
class PdfModuleFontChoice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pdf_backend().has_value());
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so the backend
        // has to be asked for first.
        fc_.lib = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(fc_.lib, nullptr);
        own_ = fc_.get<Sort>("FcFontSetSort");
        // RTLD_DEFAULT searches in the order the dynamic linker uses for ordinary calls, so this
        // is the definition that comes first in the process.
        shared_ = reinterpret_cast<Sort>(dlsym(RTLD_DEFAULT, "FcFontSetSort"));
        ASSERT_NE(own_, nullptr);
        ASSERT_NE(shared_, nullptr);
        // With equal addresses the tests would compare a function with itself and pass whatever it
        // does.
        ASSERT_NE(own_, shared_) << "the module's sort is not the one callers reach";
        own_match_ = fc_.get<Match>("FcFontSetMatch");
        shared_match_ = reinterpret_cast<Match>(dlsym(RTLD_DEFAULT, "FcFontSetMatch"));
        ASSERT_NE(own_match_, nullptr);
        ASSERT_NE(own_match_, shared_match_) << "the module's match is not the one callers reach";
        config_ = fc_.get<FcConfig* (*)()>("FcInitLoadConfigAndFonts")();
        ASSERT_NE(config_, nullptr);
        // The set belongs to config_: it is not destroyed on its own, and its patterns are held
        // until the configuration goes.
        fonts_ = fc_.get<FcFontSet* (*)(FcConfig*, FcSetName)>("FcConfigGetFonts")(config_, FcSetSystem);
        ASSERT_NE(fonts_, nullptr);
        // The tests need a non-empty sort result, and one of them copies the first font.
        if (fonts_->nfont == 0) GTEST_SKIP() << "no system fonts";
    }
    // Runs after a failed or skipped SetUp too, so config_ may still be null and made_ empty.
    void TearDown() override {
        for (FcPattern* p : made_) fc_.get<void (*)(FcPattern*)>("FcPatternDestroy")(p);
        if (config_ != nullptr) fc_.get<void (*)(FcConfig*)>("FcConfigDestroy")(config_);
    }

    // The description as the text library makes it: parsed, then completed
    // by the configuration and the defaults.
    FcPattern* pattern(const std::string& name) {
        FcPattern* p = fc_.get<FcPattern* (*)(const FcChar8*)>("FcNameParse")(
            reinterpret_cast<const FcChar8*>(name.c_str()));
        // The configuration's rules come before the defaults, which fill in what is still unset;
        // the other way round the rules would see default values as if they had been asked for.
        fc_.get<FcBool (*)(FcConfig*, FcPattern*, FcMatchKind)>("FcConfigSubstitute")(config_, p, FcMatchPattern);
        fc_.get<void (*)(FcPattern*)>("FcDefaultSubstitute")(p);
        // The fixture keeps the pattern and destroys it in TearDown, so callers must not.
        made_.push_back(p);
        return p;
    }

    // A fresh list holding the same fonts, plus `extra`: the caller hands
    // over a list of its own each time.
    FcFontSet* copy_of_fonts(const std::vector<FcPattern*>& extra = {}) {
        auto create = fc_.get<FcFontSet* (*)()>("FcFontSetCreate");
        auto add = fc_.get<FcBool (*)(FcFontSet*, FcPattern*)>("FcFontSetAdd");
        auto reference = fc_.get<void (*)(FcPattern*)>("FcPatternReference");
        FcFontSet* set = create();
        for (int i = 0; i < fonts_->nfont; ++i) {
            // FcFontSetAdd stores the pointer without taking a reference, while FcFontSetDestroy
            // drops one for each pattern. Without this call, destroying the copy would release
            // fonts the configuration still holds.
            reference(fonts_->fonts[i]);
            add(set, fonts_->fonts[i]);
        }
        for (FcPattern* p : extra) {
            reference(p);
            add(set, p);
        }
        return set;
    }

    // The sorted set refers to the patterns of the list it was given, and copy_of_fonts shares
    // those patterns between copies. Results of separate calls can therefore be compared by
    // pointer.
    std::vector<FcPattern*> order(Sort sort, FcPattern* p, const std::vector<FcPattern*>& extra = {}) {
        FcFontSet* set = copy_of_fonts(extra);
        FcResult result = FcResultNoMatch;
        // FcTrue trims the result: fonts that add no characters to those before them are dropped,
        // so the comparison covers trimming as well as order.
        FcFontSet* sorted = sort(config_, &set, 1, p, FcTrue, nullptr, &result);
        std::vector<FcPattern*> out;
        if (sorted != nullptr) {
            // The pointers outlive both sets destroyed below, because the configuration or made_
            // still holds the patterns.
            out.assign(sorted->fonts, sorted->fonts + sorted->nfont);
            fc_.get<void (*)(FcFontSet*)>("FcFontSetDestroy")(sorted);
        }
        fc_.get<void (*)(FcFontSet*)>("FcFontSetDestroy")(set);
        return out;
    }

    // Whether both matches give equal prepared fonts (or none).
    bool same_match(FcPattern* p, const std::vector<FcPattern*>& extra = {}) {
        FcFontSet* a = copy_of_fonts(extra);
        FcFontSet* b = copy_of_fonts(extra);
        FcResult ra = FcResultNoMatch, rb = FcResultNoMatch;
        FcPattern* x = own_match_(config_, &a, 1, p, &ra);
        FcPattern* y = shared_match_(config_, &b, 1, p, &rb);
        auto equal = fc_.get<FcBool (*)(const FcPattern*, const FcPattern*)>("FcPatternEqual");
        // A match returns a newly prepared pattern, so contents are compared and not addresses.
        // The null test comes before equal, which is not called when neither match found a font.
        const bool same = ra == rb && (x == nullptr) == (y == nullptr) && (x == nullptr || equal(x, y));
        auto destroy = fc_.get<void (*)(FcPattern*)>("FcPatternDestroy");
        if (x != nullptr) destroy(x);
        if (y != nullptr) destroy(y);
        fc_.get<void (*)(FcFontSet*)>("FcFontSetDestroy")(a);
        fc_.get<void (*)(FcFontSet*)>("FcFontSetDestroy")(b);
        return same;
    }

    // The file of the font a match chose.
    std::string matched_file(FcPattern* p, const std::vector<FcPattern*>& extra) {
        FcFontSet* set = copy_of_fonts(extra);
        FcResult r = FcResultNoMatch;
        FcPattern* x = shared_match_(config_, &set, 1, p, &r);
        std::string file;
        FcChar8* s = nullptr;
        if (x != nullptr &&
            fc_.get<FcResult (*)(const FcPattern*, const char*, int, FcChar8**)>("FcPatternGetString")(x, FC_FILE, 0,
                                                                                                      &s) ==
                FcResultMatch) {
            // The string belongs to x, so it is copied before x is destroyed. Without a match or a
            // file entry the result stays empty.
            file = reinterpret_cast<const char*>(s);
        }
        if (x != nullptr) fc_.get<void (*)(FcPattern*)>("FcPatternDestroy")(x);
        fc_.get<void (*)(FcFontSet*)>("FcFontSetDestroy")(set);
        return file;
    }

    Fontconfig fc_;
    Match own_match_ = nullptr;
    Match shared_match_ = nullptr;
    Sort own_ = nullptr;
    Sort shared_ = nullptr;
    FcConfig* config_ = nullptr;
    FcFontSet* fonts_ = nullptr;
    std::vector<FcPattern*> made_;
};

TEST_F(PdfModuleFontChoice, GivesFontconfigsOwnChoicesAtEverySize) {
    for (const char* family : {"sans-serif", "serif:weight=bold", "NanumGothic,DejaVu Sans:slant=100", "monospace"}) {
        // 10.0 stands twice, so a second pattern of the same description must get the same
        // answers. The pixel size follows at 96 dpi: 13.5 points give 18 pixels.
        for (double size : {7.0, 10.0, 10.0, 13.5, 42.0}) {
            FcPattern* p = pattern(std::string(family) + ":size=" + std::to_string(size) +
                                   ":pixelsize=" + std::to_string(size * 96.0 / 72.0));
            const auto expected = order(own_, p);
            ASSERT_FALSE(expected.empty()) << family;
            EXPECT_EQ(order(shared_, p), expected) << family << " at " << size;
            EXPECT_TRUE(same_match(p)) << family << " at " << size;
        }
    }
}

TEST_F(PdfModuleFontChoice, SizesCountWhenFontsCarryThem) {
    // Two faces of one family made for 10 and 20 points: the best match
    // changes with the size asked for.
    auto duplicate = fc_.get<FcPattern* (*)(const FcPattern*)>("FcPatternDuplicate");
    auto add_double = fc_.get<FcBool (*)(FcPattern*, const char*, double)>("FcPatternAddDouble");
    auto del = fc_.get<FcBool (*)(FcPattern*, const char*)>("FcPatternDel");
    auto add_string = fc_.get<FcBool (*)(FcPattern*, const char*, const FcChar8*)>("FcPatternAddString");
    std::vector<FcPattern*> sized;
    for (double design : {10.0, 20.0}) {
        // A duplicate is changed, so the configuration's own font keeps its family and file.
        FcPattern* face = duplicate(fonts_->fonts[0]);
        // Adding appends to the values already there, so the old family has to go first. The same
        // holds for the file, of which matched_file reads the first value.
        del(face, FC_FAMILY);
        add_string(face, FC_FAMILY, reinterpret_cast<const FcChar8*>("Drel Sized Test"));
        add_double(face, FC_SIZE, design);
        del(face, FC_FILE);
        const char* file = design < 15.0 ? "/drel/small.otf" : "/drel/large.otf";
        add_string(face, FC_FILE, reinterpret_cast<const FcChar8*>(file));
        made_.push_back(face);
        sized.push_back(face);
    }
    // 11 is nearer to 10 and 19 nearer to 20, so a size between the two designs has one expected
    // face.
    for (double size : {10.0, 20.0, 11.0, 19.0}) {
        FcPattern* p = pattern("Drel Sized Test:size=" + std::to_string(size));
        const auto expected = order(own_, p, sized);
        ASSERT_GE(expected.size(), 1u);
        EXPECT_EQ(expected.front(), size < 15.0 ? sized[0] : sized[1]);
        EXPECT_EQ(order(shared_, p, sized), expected) << size;
        EXPECT_EQ(matched_file(p, sized), size < 15.0 ? "/drel/small.otf" : "/drel/large.otf") << size;
        EXPECT_TRUE(same_match(p, sized)) << size;
    }
}

TEST_F(PdfModuleFontChoice, ThreadsAskingAtOnceGetTheSameChoices) {
    std::vector<FcPattern*> patterns;
    for (int i = 0; i < 8; ++i) patterns.push_back(pattern("sans-serif:weight=80:size=" + std::to_string(8 + i)));
    std::vector<std::vector<FcPattern*>> expected;
    for (FcPattern* p : patterns) expected.push_back(order(own_, p));
    std::vector<std::vector<FcPattern*>> got(patterns.size());
    std::vector<FcPattern*> matched(patterns.size(), nullptr), own_matched(patterns.size(), nullptr);
    for (size_t i = 0; i < patterns.size(); ++i) {
        FcFontSet* set = copy_of_fonts();
        FcResult r = FcResultNoMatch;
        own_matched[i] = own_match_(config_, &set, 1, patterns[i], &r);
        fc_.get<void (*)(FcFontSet*)>("FcFontSetDestroy")(set);
    }
    std::vector<FcFontSet*> match_sets;
    // The lists are built before any thread starts, so the threads neither touch the
    // configuration's reference counts through copy_of_fonts nor see these vectors grow.
    for (size_t i = 0; i < patterns.size(); ++i) match_sets.push_back(copy_of_fonts());
    std::vector<FcFontSet*> sets;
    for (size_t i = 0; i < patterns.size(); ++i) sets.push_back(copy_of_fonts());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < patterns.size(); ++i) {
        // The index is captured by value because the loop moves on while the thread runs. Each
        // thread writes just its own elements of got and matched.
        threads.emplace_back([&, i] {
            FcResult result = FcResultNoMatch;
            FcFontSet* sorted = shared_(config_, &sets[i], 1, patterns[i], FcTrue, nullptr, &result);
            if (sorted != nullptr) got[i].assign(sorted->fonts, sorted->fonts + sorted->nfont);
            if (sorted != nullptr) fc_.get<void (*)(FcFontSet*)>("FcFontSetDestroy")(sorted);
            matched[i] = shared_match_(config_, &match_sets[i], 1, patterns[i], &result);
        });
    }
    // Joining comes before the lists are destroyed and the results read, as the threads use both.
    for (auto& t : threads) t.join();
    for (FcFontSet* set : sets) fc_.get<void (*)(FcFontSet*)>("FcFontSetDestroy")(set);
    for (FcFontSet* set : match_sets) fc_.get<void (*)(FcFontSet*)>("FcFontSetDestroy")(set);
    auto equal = fc_.get<FcBool (*)(const FcPattern*, const FcPattern*)>("FcPatternEqual");
    auto destroy = fc_.get<void (*)(FcPattern*)>("FcPatternDestroy");
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], expected[i]) << i;
        // Two missing matches must not count as agreement, and equal and destroy below need real
        // patterns.
        ASSERT_TRUE(matched[i] != nullptr && own_matched[i] != nullptr) << i;
        EXPECT_TRUE(equal(matched[i], own_matched[i])) << i;
        destroy(matched[i]);
        destroy(own_matched[i]);
    }
}

}  // namespace
}  // namespace drel::render
