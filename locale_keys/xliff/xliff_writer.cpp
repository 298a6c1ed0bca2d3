/*
 * Writes a catalog as an XLIFF 1.2 or 2.0 document, with English as the source language. The
 * constructor renders once per message what does not depend on the language; write() then puts
 * each catalog's targets, states and outdated notes between those pieces. Pieces, targets and
 * outdated entries are matched by message index, so a catalog must hold its targets in the order
 * of the messages given to the constructor.
 */
#include "xliff/xliff_writer.h"

#include <stdio.h>
#include <string.h>

#include "po/po_writer.h"

namespace locale_keys {

namespace {

// ASCII only and independent of the C locale: no byte of a multibyte UTF-8 character passes,
// whether char is signed or not.
bool is_alnum(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

std::string attr(const std::string& text) { return xml_escaped(text, true); }

// The path and line of a "path:line" reference. The path is shown as it
// is (but for bytes XML cannot hold): the marks that a PO `#:` line puts
// around a path with a space are no part of the name.
std::pair<std::string, std::string> split_reference(const std::string& ref) {
  // The last colon splits, so "a:b.cpp:12" gives "a:b.cpp" and "12".
  size_t colon = ref.rfind(':');
  return {shown_utf8(ref.substr(0, colon)), ref.substr(colon + 1)};
}

// Stops after the source, because the target has to follow it directly. The resname carries the
// key itself, which the reader uses; the id is only an encoded form.
std::string unit_head_12(const SourceMessage& m) {
  return "      <trans-unit id=\"" + unit_id(m.key) + "\" resname=\"" + attr(m.key) +
         "\" xml:space=\"preserve\">\n        <source>" + xml_escaped(m.text, false) + "</source>\n";
}

std::string unit_tail_12(const SourceMessage& m) {
  std::string out;
  for (const std::string& ref : m.references) {
    auto [path, line] = split_reference(ref);
    out += "        <context-group purpose=\"location\"><context context-type=\"sourcefile\">" +
           xml_escaped(path, false) + "</context><context context-type=\"linenumber\">" + line +
           "</context></context-group>\n";
  }
  return out + "      </trans-unit>\n";
}

std::string unit_head_20(const SourceMessage& m) {
  return "    <unit id=\"" + unit_id(m.key) + "\" name=\"" + attr(m.key) +
         "\" xml:space=\"preserve\">\n";
}

// Gives bare notes without their <notes> element, since write() may add one more; "" when the
// message has no references.
std::string location_notes_20(const SourceMessage& m) {
  std::string out;
  for (const std::string& ref : m.references) {
    auto [path, line] = split_reference(ref);
    out += "        <note category=\"location\">" + xml_escaped(path, false) + ":" + line +
           "</note>\n";
  }
  return out;
}

// What a note on an outdated target says: the English text it was made
// from (`previous`), where English had the key then.
std::string outdated_note(const std::optional<std::string>& previous) {
  if (!previous) return "Outdated: the translation was made before English had this key";
  return "Outdated: the translation was made for an older English text: " +
         xml_escaped(*previous, false);
}

}  // namespace

// Distinct keys get distinct ids, because '.' is itself encoded: "a.b" becomes "a.2Eb". A lone "."
// therefore can stand for the empty key.
std::string unit_id(const std::string& key) {
  std::string id;
  for (char ch : key) {
    if (is_alnum(ch) || ch == '_' || ch == '-') {
      id += ch;
    } else {
      // Holds the dot, two digits and the ending null. The cast keeps a byte such as 0xC3 from
      // being widened to a negative number with more digits.
      char hex[4];
      snprintf(hex, sizeof hex, ".%02X", (unsigned char)ch);
      id += hex;
    }
  }
  return id.empty() ? "." : id;
}

// Gives "pt-BR" for "pt_BR", and "" for a name that does not fit, such as "sr@latin"; write() then
// leaves the target language out.
std::string language_tag(const std::string& language) {
  // xsd:language: [a-zA-Z]{1,8}(-[a-zA-Z0-9]{1,8})*
  std::string tag;
  size_t part = 0;
  for (char ch : language) {
    if (ch == '_' || ch == '-') {
      if (part == 0) return "";
      tag += '-';
      part = 0;
      continue;
    }
    bool first = tag.find('-') == std::string::npos;
    // The first part takes letters only, later ones digits too, as in "es-419". The count goes up
    // only for a fitting character, and the ninth of a part is refused.
    if (!(first ? is_alnum(ch) && !(ch >= '0' && ch <= '9') : is_alnum(ch)) || ++part > 8) return "";
    tag += ch;
  }
  // An empty name or a separator at the end leaves an empty last part.
  return part == 0 ? "" : tag;
}

// A carriage return is always written as a reference, since an XML parser would read a raw one as
// a newline. Tabs and newlines need that only in attributes, where they would be read as spaces.
std::string xml_escaped(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    // Runs of plain bytes are copied at once.
    size_t plain = i;
    while (plain < text.size() && !memchr("&<>\"\r\t\n", text[plain], 7)) plain++;
    out.append(text.data() + i, plain - i);
    // Moves on to the special character, which the loop's own step then passes: "a<b" copies "a",
    // adds "&lt;" and goes round again for "b".
    if ((i = plain) == text.size()) break;
    char ch = text[i];
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      default: out += ch;
    }
  }
  return out;
}

XliffWriter::XliffWriter(const std::vector<SourceMessage>& messages, XliffVersion version)
    : version_(version) {
  for (const SourceMessage& m : messages) {
    if (version == XliffVersion::k12) {
      head_.push_back(unit_head_12(m));
      tail_.push_back(unit_tail_12(m));
    } else {
      head_.push_back(unit_head_20(m));
      notes_.push_back(location_notes_20(m));
      // In 2.0 the source sits inside the segment, after notes and a state that vary by catalog,
      // so it belongs to the tail.
      tail_.push_back("        <source>" + xml_escaped(m.text, false) + "</source>\n");
    }
  }
}

std::string XliffWriter::write(const TargetCatalog& catalog) const {
  const std::string tag = language_tag(catalog.language);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (version_ == XliffVersion::k12) {
    out += "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
           "  <file original=\"" + attr(shown_utf8(catalog.path)) + "\" source-language=\"en\"" +
           (tag.empty() ? "" : " target-language=\"" + tag + "\"") +
           " datatype=\"plaintext\">\n    <body>\n";
    for (size_t i = 0; i < head_.size(); i++) {
      std::string_view target = catalog.targets[i];
      auto outdated = catalog.outdated.find(i);
      out += head_[i];
      // An empty target is tested first, so here an outdated entry without a text gets no note.
      if (target.empty())
        out += "        <target state=\"needs-translation\"></target>\n";
      else if (outdated == catalog.outdated.end())
        out += "        <target state=\"translated\">" + xml_escaped(target, false) + "</target>\n";
      else
        out += "        <target state=\"needs-review-translation\">" + xml_escaped(target, false) +
               "</target>\n        <note from=\"locale_keys\">" + outdated_note(outdated->second) +
               "</note>\n";
      out += tail_[i];
    }
    return out + "    </body>\n  </file>\n</xliff>\n";
  }
  out += "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\"" +
         (tag.empty() ? "" : " trgLang=\"" + tag + "\"") + ">\n  <file id=\"f1\" original=\"" +
         attr(shown_utf8(catalog.path)) + "\">\n";
  for (size_t i = 0; i < head_.size(); i++) {
    std::string_view target = catalog.targets[i];
    auto outdated = catalog.outdated.find(i);
    const bool review = outdated != catalog.outdated.end();
    out += head_[i];
    std::string notes = notes_[i];
    if (review)
      notes += "        <note category=\"outdated\" appliesTo=\"target\">" +
               outdated_note(outdated->second) + "</note>\n";
    if (!notes.empty()) out += "      <notes>\n" + notes + "      </notes>\n";
    // The reader counts "initial" as fuzzy, so an outdated target does not come back as finished.
    out += target.empty() || review ? "      <segment state=\"initial\">\n"
                                    : "      <segment state=\"translated\">\n";
    out += tail_[i];
    // Without a target element the reader skips the unit, so an untranslated key brings no text.
    if (!target.empty()) out += "        <target>" + xml_escaped(target, false) + "</target>\n";
    out += "      </segment>\n    </unit>\n";
  }
  return out + "  </file>\n</xliff>\n";
}

}  // namespace locale_keys
