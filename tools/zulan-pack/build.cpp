/*
 * Turns the assets folder's list into an archive in memory, one member for each line that is not
 * blank, a comment or a colours line. The kind named on the line picks the converter that makes
 * the member's bytes. Lines are handled strictly in order and share two pieces of state, the
 * palette and the fonts built so far, so what a line needs must stand above it.
 */
#include "build.h"

#include <map>

#include "art.h"
#include "font.h"
#include "language.h"
#include "lens.h"
#include "page.h"
#include "palette.h"

namespace zpack {

namespace {

// Reads the words from index `from` on into a map. The split is at the first "=", so a value may
// hold one itself: "a=b=c" gives a the value "b=c". A name given twice keeps its last value.
std::map<std::string, std::string> Options(const std::vector<std::string>& words, size_t from, const fs::path& file,
                                           int line) {
    std::map<std::string, std::string> options;
    for (size_t i = from; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos) FailAt(file, line, "options are written name=value: " + words[i]);
        options[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
    return options;
}

double Real(const std::string& text, const fs::path& file, int line) {
    try {
        return std::stod(text);
    } catch (const std::exception&) {
        FailAt(file, line, "not a number: " + text);
    }
}

}  // namespace

Archive BuildMembers(const fs::path& assets) {
    const fs::path list = assets / "members.txt";
    Archive archive;
    PaletteSource colours;
    bool haveColours = false;
    std::map<std::string, Font> fonts;
    for (const SourceLine& line : SplitLines(ReadFileText(list))) {
        if (IsCommentOrBlank(line.text)) continue;
        std::vector<std::string> w = Words(line.text);
        if (w[0] == "colours") {
            if (w.size() != 2) FailAt(list, line.number, "expected: colours FILE");
            colours = ReadPaletteSource(assets / w[1]);
            haveColours = true;
            continue;
        }
        if (w.size() < 3) FailAt(list, line.number, "expected: member how source [options]");
        if (!haveColours) FailAt(list, line.number, "the colours line must come first");
        const std::string& how = w[1];
        const fs::path source = assets / w[2];
        auto options = Options(w, 3, list, line.number);
        ArchiveMember member;
        member.name = MemberName(w[0]);
        try {
            if (how == "language") {
                member.data = LanguageMember(source);
            } else if (how == "font") {
                Font font = ReadFontSource(source);
                member.data = FontBytes(font);
                // Kept under the stored name so that a page further down the list can draw with
                // it.
                fonts[member.name] = font;
            } else if (how == "picture") {
                // ArtPicture gets the word itself and not `source`, since the picture's name
                // follows the file's in it.
                Picture picture = ArtPicture(assets, w[2], colours);
                std::string palette = options.count("palette") ? options["palette"] : "game";
                if (palette != "game" && palette != "wormz") FailAt(list, line.number, "palette=game or palette=wormz");
                member.data = EncodePcx(picture, palette == "wormz" ? WormzPalette(colours) : GamePalette(colours));
            } else if (how == "page") {
                // The keys come from MemberName and are upper case, so the option is raised to
                // match.
                auto font = fonts.find(ToUpper(options["font"]));
                if (font == fonts.end()) FailAt(list, line.number, "a page needs font=MEMBER, built earlier in the list");
                Page page = ComposePage(source, colours, font->second);
                member.data = EncodePcx(page.picture, page.palette);
            } else if (how == "lens") {
                LensShape shape;
                // An option that is not given leaves the default of LensShape in place.
                if (options.count("magnify")) shape.magnify = Real(options["magnify"], list, line.number);
                if (options.count("radius")) shape.radius = Real(options["radius"], list, line.number);
                if (options.count("rim")) shape.rim = Real(options["rim"], list, line.number);
                if (options.count("x")) shape.centreX = Real(options["x"], list, line.number);
                if (options.count("y")) shape.centreY = Real(options["y"], list, line.number);
                member.data = LensTable(shape);
            } else if (how == "file") {
                member.data = ReadFileBytes(source);
            } else {
                FailAt(list, line.number, "unknown kind of member \"" + how + "\"");
            }
        } catch (const fs::filesystem_error& e) {
            // A PackError thrown in the try block passes this by and keeps its own file and line;
            // only file system errors are given the list's.
            FailAt(list, line.number, e.what());
        }
        archive.members.push_back(std::move(member));
    }
    return archive;
}

}  // namespace zpack
