/*
 * Each source is parsed into header words, font table, colour table and body, and the first one
 * that can be read becomes the base. The base keeps its header and all its numbers, so its body is
 * written unchanged. Fonts and colours of the other documents are added to the base's tables, and
 * their bodies are rewritten through maps from old to new numbers. All tables are merged before
 * any output, because RTF readers need them ahead of the text. A source that cannot be read goes
 * in as its plain text.
 */
#include "merged_rtf.h"

#include "clipboard_formats.h"
#include "merged_html.h"

#include <algorithm>
#include <array>
#include <limits>

namespace velqa::clipboard_store {
namespace {

// The number is held apart from the other tokens, so the same font under different numbers
// compares equal.
struct RtfFontEntry {
    RtfTokens tokens;
    std::int32_t number = 0;
};

// The pieces of one parsed document. Of a document that is not the base, the header words and
// header groups are left behind; its tables, body, uc and deff are used.
struct RtfDocumentParts {
    RtfTokens header_words;
    std::vector<RtfFontEntry> fonts;
    // A colour's position is its number; its tokens come without the closing semicolon.
    std::vector<RtfTokens> colours;
    RtfTokens header_groups;
    RtfTokens body;
    std::optional<std::int32_t> uc;
    std::optional<std::int32_t> deff;
};

// Groups that belong to the header wherever they stand at the top level. They are taken out of the
// body, and only the base's are written.
constexpr std::array<std::string_view, 22> kHeaderDestinations = {"info",
                                                                  "defchp",
                                                                  "defpap",
                                                                  "revtbl",
                                                                  "fchars",
                                                                  "lchars",
                                                                  "rsidtbl",
                                                                  "mmathPr",
                                                                  "filetbl",
                                                                  "xmlnstbl",
                                                                  "pgdsctbl",
                                                                  "pnseclvl",
                                                                  "listtable",
                                                                  "generator",
                                                                  "themedata",
                                                                  "datastore",
                                                                  "userprops",
                                                                  "stylesheet",
                                                                  "latentstyles",
                                                                  "wgrffmtfilter",
                                                                  "listoverridetable",
                                                                  "colorschememapping"};
// Control words whose number is a font number, mapped in the bodies of the other documents.
constexpr std::array<std::string_view, 3> kFontWords = {"f", "af", "pnf"};
// Control words whose number is a position in the colour table.
constexpr std::array<std::string_view, 16> kColourWords = {
    "cf",      "cb",      "ulc",     "pncf",    "cbpat",   "cfpat",     "brdrcf",     "chcbpat",
    "chcfpat", "clcbpat", "clcfpat", "trcbpat", "trcfpat", "highlight", "clcbpatraw", "clcfpatraw"};
// References to styles and lists. The tables they point into come from the base alone, so in
// another document's body the numbers would pick the wrong entries.
constexpr std::array<std::string_view, 6> kStyleWords = {"s", "cs", "ds", "ts", "ls", "ilvl"};

template <std::size_t N> bool one_of(const std::array<std::string_view, N>& words, std::string_view name)
{
    return std::find(words.begin(), words.end(), name) != words.end();
}

bool is_space_text(const RtfToken& token)
{
    // Empty text passes too, as all_of is true for no characters; read_colour_table relies on it
    // to drop empty pieces.
    return token.kind == RtfToken::Kind::text && std::all_of(token.bytes.begin(), token.bytes.end(), [](char c) {
               return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
           });
}

bool is_word(const RtfToken& token, std::string_view name)
{
    return token.kind == RtfToken::Kind::control_word && token.name == name;
}

std::vector<RtfFontEntry> read_font_table(const RtfTokens& children)
{
    std::vector<RtfFontEntry> fonts;
    std::optional<RtfFontEntry> pending;
    // Starts behind the fonttbl word. Fonts come either each in a group or in a flat row, where
    // each numbered \f starts an entry that runs to the next one.
    for (std::size_t k = 1; k < children.size(); ++k) {
        const RtfToken& token = children[k];
        if (token.kind == RtfToken::Kind::group) {
            const auto word = std::find_if(token.children.begin(), token.children.end(),
                                           [](const RtfToken& t) { return is_word(t, "f") && t.number; });
            // A group without a numbered \f is no font.
            if (word == token.children.end()) {
                continue;
            }
            RtfFontEntry entry{{}, *word->number};
            for (auto it = token.children.begin(); it != token.children.end(); ++it) {
                // Only the word that gave the number is left out; write_tables puts the new number
                // in its place.
                if (it != word) {
                    entry.tokens.push_back(*it);
                }
            }
            fonts.push_back(std::move(entry));
        } else if (is_word(token, "f") && token.number) {
            if (pending) {
                fonts.push_back(std::move(*pending));
            }
            pending = RtfFontEntry{{}, *token.number};
        } else if (pending) {
            // In the flat form, what stands before the first \f belongs to no font and is dropped.
            pending->tokens.push_back(token);
        }
    }
    // The last flat font has no following \f to close it.
    if (pending) {
        fonts.push_back(std::move(*pending));
    }
    return fonts;
}

std::vector<RtfTokens> read_colour_table(const RtfTokens& children)
{
    std::vector<RtfTokens> colours;
    RtfTokens current;
    // Blank pieces are dropped, so line breaks in the table do not make equal colours look
    // different.
    const auto add_piece = [&](std::string_view piece) {
        RtfToken text = RtfToken::text(std::string(piece));
        if (!is_space_text(text)) {
            current.push_back(std::move(text));
        }
    };
    for (std::size_t k = 1; k < children.size(); ++k) {
        const RtfToken& token = children[k];
        if (token.kind != RtfToken::Kind::text) {
            current.push_back(token);
            continue;
        }
        std::string_view rest = token.bytes;
        std::size_t semicolon;
        // Every semicolon ends a colour, even one with no tokens:
        // "\colortbl;\red255\green0\blue0;" gives an empty colour 0 and red as colour 1. What
        // follows the last semicolon is not a colour.
        while ((semicolon = rest.find(';')) != std::string_view::npos) {
            add_piece(rest.substr(0, semicolon));
            colours.push_back(std::move(current));
            // A moved-from vector has no promised content, so it is cleared before the next
            // colour.
            current.clear();
            rest.remove_prefix(semicolon + 1);
        }
        add_piece(rest);
    }
    return colours;
}

std::optional<RtfDocumentParts> read_document(const std::string& rtf)
{
    // Bytes before the first brace are ignored, but the group there must start with \rtf.
    std::size_t cursor = rtf.find('{');
    if (cursor == std::string::npos) {
        return std::nullopt;
    }
    auto tokens = parse_rtf_group(rtf, cursor, 0);
    if (!tokens || tokens->empty() || !is_word(tokens->front(), "rtf")) {
        return std::nullopt;
    }
    RtfDocumentParts parts;
    // True until the first token that is neither a control word nor blank text. In
    // "{\rtf1\ansi\deff0{\fonttbl...}\pard text}" \ansi and \deff0 are header words, while \pard,
    // behind the table, is body.
    bool header = true;
    // The \rtf word itself is skipped, since compose_merged_rtf writes its own.
    for (std::size_t k = 1; k < tokens->size(); ++k) {
        RtfToken& token = (*tokens)[k];
        if (header && token.kind == RtfToken::Kind::control_word) {
            if (token.name == "deff" && token.number) {
                parts.deff = token.number;
            } else if (token.name == "uc" && token.number) {
                parts.uc = token.number;
            }
            parts.header_words.push_back(std::move(token));
            continue;
        }
        if (header && is_space_text(token)) {
            parts.header_words.push_back(std::move(token));
            continue;
        }
        header = false;
        if (token.kind != RtfToken::Kind::group) {
            parts.body.push_back(std::move(token));
            continue;
        }
        const auto destination = rtf_group_destination(token.children);
        if (destination == "fonttbl") {
            parts.fonts = read_font_table(token.children);
        } else if (destination == "colortbl") {
            parts.colours = read_colour_table(token.children);
        } else if (destination && one_of(kHeaderDestinations, *destination)) {
            parts.header_groups.push_back(std::move(token));
        } else {
            // Groups of any other kind are content and keep their place.
            parts.body.push_back(std::move(token));
        }
    }
    return parts;
}

std::string key_of(const RtfTokens& tokens)
{
    // The written form of the tokens serves as the key, so two entries are the same only if they
    // would be written the same.
    std::string key;
    write_rtf_tokens(tokens, key);
    return key;
}

std::int32_t mapped(const RtfNumberMap& map, std::int32_t number)
{
    const auto found = map.find(number);
    // A number that the map does not hold stays as it is.
    return found == map.end() ? number : found->second;
}

// The tables as they grow over all documents. The key maps lead from an entry's written form to
// its number in the merged output.
struct MergeTables {
    std::vector<RtfFontEntry> fonts;
    std::unordered_map<std::string, std::int32_t> font_keys;
    std::int32_t next_font = 0;
    std::vector<RtfTokens> colours;
    std::unordered_map<std::string, std::int32_t> colour_keys;
};

MergeTables base_tables(const RtfDocumentParts& base)
{
    MergeTables tables;
    tables.fonts = base.fonts;
    // In 64 bits, so that adding 1 to the largest 32-bit number does not overflow. Fonts 0 and 31
    // make 32 the next number; no fonts at all make it 0.
    std::int64_t largest = -1;
    for (const RtfFontEntry& font : base.fonts) {
        // emplace keeps the first of two equal entries, so later documents are led to that one.
        tables.font_keys.emplace(key_of(font.tokens), font.number);
        largest = std::max<std::int64_t>(largest, font.number);
    }
    tables.next_font =
        static_cast<std::int32_t>(std::min<std::int64_t>(largest + 1, std::numeric_limits<std::int32_t>::max()));
    tables.colours = base.colours;
    for (std::size_t k = 0; k < base.colours.size(); ++k) {
        tables.colour_keys.emplace(key_of(base.colours[k]), static_cast<std::int32_t>(k));
    }
    return tables;
}

void merge_tables(MergeTables& tables, const RtfDocumentParts& document, RtfNumberMap& fonts, RtfNumberMap& colours)
{
    for (const RtfFontEntry& font : document.fonts) {
        // If the base has fonts 0 and 1, a document's font 5 that equals the base's 1 maps 5 to 1,
        // and its unknown font 0 is added as 2 and maps 0 to 2.
        const std::string key = key_of(font.tokens);
        auto found = tables.font_keys.find(key);
        std::int32_t number = 0;
        if (found != tables.font_keys.end()) {
            number = found->second;
        } else {
            number = tables.next_font;
            // Stops at the limit, as going past it would overflow a signed number.
            if (tables.next_font < std::numeric_limits<std::int32_t>::max()) {
                ++tables.next_font;
            }
            tables.fonts.push_back({font.tokens, number});
            tables.font_keys.emplace(key, number);
        }
        fonts[font.number] = number;
    }
    for (std::size_t k = 0; k < document.colours.size(); ++k) {
        const std::string key = key_of(document.colours[k]);
        auto found = tables.colour_keys.find(key);
        std::int32_t index = 0;
        if (found != tables.colour_keys.end()) {
            index = found->second;
        } else {
            // Taken before the push, so it is the position the new colour gets.
            index = static_cast<std::int32_t>(tables.colours.size());
            tables.colours.push_back(document.colours[k]);
            tables.colour_keys.emplace(key, index);
        }
        colours[static_cast<std::int32_t>(k)] = index;
    }
}

void write_tables(const MergeTables& tables, std::string& out)
{
    RtfTokens font_table{RtfToken::word("fonttbl")};
    for (const RtfFontEntry& font : tables.fonts) {
        RtfTokens entry{RtfToken::word("f", font.number)};
        entry.insert(entry.end(), font.tokens.begin(), font.tokens.end());
        font_table.push_back(RtfToken::group(std::move(entry)));
    }
    RtfTokens colour_table{RtfToken::word("colortbl")};
    for (const RtfTokens& colour : tables.colours) {
        colour_table.insert(colour_table.end(), colour.begin(), colour.end());
        // Puts back the semicolon that read_colour_table removed; an empty colour is written as
        // the semicolon alone. A font's own semicolon is still among its tokens.
        colour_table.push_back(RtfToken::text(";"));
    }
    write_rtf_tokens({RtfToken::group(std::move(font_table)), RtfToken::group(std::move(colour_table))}, out);
}

} // namespace

void text_to_rtf(std::string_view text, std::string& out)
{
    // A pair of carriage return and line feed becomes one line feed first; each of the two alone
    // gives a \par, so the pair would give two.
    const std::u16string units = utf16_nul(replace_all(text, "\r\n", "\n"));
    // The last unit of utf16_nul's result is left out.
    for (std::size_t k = 0; k + 1 < units.size(); ++k) {
        const char16_t unit = units[k];
        if (unit == '\t') {
            // The space ends the control word and is not part of the text.
            out.append("\\tab ");
        } else if (unit == '\n' || unit == '\r') {
            out.append("\\par ");
        } else if (unit == '\\' || unit == '{' || unit == '}') {
            out.push_back('\\');
            out.push_back(static_cast<char>(unit));
        } else if (unit > 0x7F) {
            out.append("\\u").append(std::to_string(static_cast<std::int16_t>(unit))).append("?");
        } else {
            out.push_back(static_cast<char>(unit));
        }
    }
}

RtfTokens rtf_remap_body(const RtfTokens& tokens, const RtfNumberMap& fonts, const RtfNumberMap& colours)
{
    RtfTokens out;
    out.reserve(tokens.size());
    for (const RtfToken& token : tokens) {
        if (token.kind == RtfToken::Kind::group) {
            if (rtf_group_destination(token.children) == "listtext") {
                RtfTokens kept;
                // Without its \listtext word the group is ordinary text, so the written bullet or
                // number stays visible although the list reference is dropped below.
                std::copy_if(token.children.begin(), token.children.end(), std::back_inserter(kept),
                             [](const RtfToken& t) { return !is_word(t, "listtext"); });
                out.push_back(RtfToken::group(rtf_remap_body(kept, fonts, colours)));
            } else {
                out.push_back(RtfToken::group(rtf_remap_body(token.children, fonts, colours)));
            }
            continue;
        }
        // Text and words without a number hold nothing to map.
        if (token.kind != RtfToken::Kind::control_word || !token.number) {
            out.push_back(token);
            continue;
        }
        if (one_of(kStyleWords, token.name)) {
            continue;
        }
        RtfToken copy = token;
        if (one_of(kFontWords, token.name)) {
            copy.number = mapped(fonts, *token.number);
        } else if (one_of(kColourWords, token.name)) {
            copy.number = mapped(colours, *token.number);
        }
        out.push_back(std::move(copy));
    }
    return out;
}

std::optional<std::string> compose_merged_rtf(const std::vector<RtfMergeSource>& sources, std::string_view separator)
{
    std::vector<std::optional<RtfDocumentParts>> documents;
    std::optional<std::size_t> base;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        // One entry for each source, empty where there is no readable RTF, so indexes match those
        // of sources.
        documents.push_back(sources[k].rtf ? read_document(*sources[k].rtf) : std::nullopt);
        if (!base && documents.back()) {
            base = k;
        }
    }
    if (!base) {
        return std::nullopt;
    }
    // Taken only now that documents no longer grows, which could have moved its elements.
    const RtfDocumentParts& base_parts = *documents[*base];
    MergeTables tables = base_tables(base_parts);
    // The maps of the base and of unread sources stay empty.
    std::vector<RtfNumberMap> font_maps(sources.size());
    std::vector<RtfNumberMap> colour_maps(sources.size());
    for (std::size_t k = 0; k < sources.size(); ++k) {
        if (k != *base && documents[k]) {
            merge_tables(tables, *documents[k], font_maps[k], colour_maps[k]);
        }
    }
    std::string out = "{\\rtf1 ";
    write_rtf_tokens(base_parts.header_words, out);
    write_tables(tables, out);
    write_rtf_tokens(base_parts.header_groups, out);
    for (std::size_t k = 0; k < sources.size(); ++k) {
        if (!separator.empty() && k > 0) {
            out.append("{\\plain \\uc1 ");
            text_to_rtf(separator, out);
            out.append("}");
        }
        // A group around each item keeps its formatting from running into the next.
        out.append("{");
        if (!documents[k]) {
            out.append("\\plain \\uc1 ");
            text_to_rtf(sources[k].text, out);
        } else if (k == *base) {
            write_rtf_tokens(base_parts.body, out);
        } else {
            const RtfDocumentParts& document = *documents[k];
            out.append("\\plain \\uc").append(std::to_string(document.uc.value_or(1))).append(" ");
            // \plain falls back to the base's default font, so this document's default is chosen
            // by its mapped number: \deff0 with font 0 mapped to 2 gives \f2.
            if (document.deff) {
                out.append("\\f").append(std::to_string(mapped(font_maps[k], *document.deff))).append(" ");
            }
            write_rtf_tokens(rtf_remap_body(document.body, font_maps[k], colour_maps[k]), out);
        }
        out.append("}");
    }
    out.append("}");
    // The terminating NUL is part of the returned string and counts in its size.
    out.push_back('\0');
    return out;
}

} // namespace velqa::clipboard_store
