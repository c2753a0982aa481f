#include "replyshapes.h"

#include "online/replyscan.h"

namespace {

const QByteArray Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GeocodeResponse><status>OK</status>";
const QByteArray Tail = "</GeocodeResponse>\n";

// Head, the Units and the Tail, with as many units as fit in the limit.
QByteArray Filled(const QByteArray &Start, const QByteArray &Unit, const QByteArray &End = Tail) {
  const qsizetype Count = (MaxReplyBytes - Start.size() - End.size()) / Unit.size();
  return Start + Unit.repeated(Count) + End;
}

QByteArray Component(const QByteArray &Long, const QByteArray &Short, const QByteArrayList &Types) {
  QByteArray Xml = "  <address_component>\n   <long_name>" + Long + "</long_name>\n   <short_name>" + Short +
                   "</short_name>\n";
  for (const QByteArray &Type : Types) Xml += "   <type>" + Type + "</type>\n";
  return Xml + "  </address_component>\n";
}

QByteArray Corner(const QByteArray &Name, const QByteArray &Lat, const QByteArray &Lng) {
  return "    <" + Name + ">\n     <lat>" + Lat + "</lat>\n     <lng>" + Lng + "</lng>\n    </" + Name +
         ">\n";
}

// Twenty places as the geocoding service writes them: each with its types,
// address, six address components, the geometry with location, viewport
// and bounds, place id, plus code and partial match.
QByteArray Realistic() {
  QByteArray Xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GeocodeResponse>\n <status>OK</status>\n";
  for (int I = 1; I <= 20; ++I) {
    const QByteArray Number = QByteArray::number(I);
    const QByteArray Place = "Sankt Georgen an der Stiefing " + Number;
    Xml += " <result>\n  <type>locality</type>\n  <type>political</type>\n  <formatted_address>" + Place +
           ", Bezirk Leibnitz-S\xC3\xBC"
           "doststeiermark, Steiermark, \xC3\x96sterreich</formatted_address>\n";
    Xml += Component(Place, "St. Georgen a.d. Stiefing", {"locality", "political"});
    Xml += Component("Gemeinde Sankt Georgen", "Sankt Georgen", {"administrative_area_level_3", "political"});
    Xml += Component(
        "Bezirk Leibnitz-S\xC3\xBC"
        "doststeiermark",
        "Leibnitz", {"administrative_area_level_2", "political"});
    Xml += Component("Steiermark", "ST", {"administrative_area_level_1", "political"});
    Xml += Component("\xC3\x96sterreich", "AT", {"country", "political"});
    Xml += Component("8413", "8413", {"postal_code"});
    Xml +=
        "  <geometry>\n   <location>\n    <lat>46.9012345</lat>\n    <lng>15.5123456</lng>\n   </location>\n"
        "   <location_type>APPROXIMATE</location_type>\n   <viewport>\n" +
        Corner("southwest", "46.8512345", "15.4523456") + Corner("northeast", "46.9312345", "15.5723456") +
        "   </viewport>\n   <bounds>\n" + Corner("southwest", "46.8512345", "15.4523456") +
        Corner("northeast", "46.9312345", "15.5723456") + "   </bounds>\n  </geometry>\n";
    Xml +=
        "  <place_id>ChIJ2b7yq0s2bkcR8mz_6pWfQAQ</place_id>\n  <plus_code>\n"
        "   <global_code>8FVC9G8F+6X</global_code>\n"
        "   <compound_code>9G8F+6X Sankt Georgen an der Stiefing, Austria</compound_code>\n  </plus_code>\n"
        "  <partial_match>true</partial_match>\n </result>\n";
  }
  return Xml + "</GeocodeResponse>\n";
}

// Refused before the reader sees the declaration.
QByteArray EntityUsedOften() {
  return Filled("<!DOCTYPE GeocodeResponse [<!ENTITY e \"" + QByteArray("<a/>").repeated(1000) +
                    "\">]><GeocodeResponse>",
                "&e;");
}
QByteArray AttributeDefaults() {
  return Filled("<!DOCTYPE GeocodeResponse [<!ATTLIST a b CDATA \"c\">]><GeocodeResponse>", "<a/>");
}

// Refused by the count of attributes before the reader reads the tag.
QByteArray AttributesOfOneTag() {
  const QByteArray End = "/>" + Tail;
  QByteArray Xml = Head + "<a";
  for (int I = 0;; ++I) {
    const QByteArray Attribute = " a" + QByteArray::number(I) + "=\"\"";
    if (Xml.size() + Attribute.size() + End.size() > MaxReplyBytes) break;
    Xml += Attribute;
  }
  return Xml + End;
}

// Refused by the count of nodes.
QByteArray EmptySiblings() { return Filled(Head, "<a/>"); }
QByteArray TextsBetweenElements() { return Filled(Head, "<a/>x"); }
QByteArray Comments() { return Filled(Head, "<!---->"); }
QByteArray ProcessingInstructions() { return Filled(Head, "<?a?>"); }
QByteArray CharacterDataSections() { return Filled(Head, "<![CDATA[]]><a/>"); }

// Refused by the depth.
QByteArray Nesting() {
  const qsizetype Levels = (MaxReplyBytes - Head.size() - Tail.size()) / 7;
  return Head + QByteArray("<a>").repeated(Levels) + QByteArray("</a>").repeated(Levels) + Tail;
}

// Accepted: the most nodes (three in Head, two in the last element), the
// rest one text.
QByteArray MostNodes() {
  const QByteArray Nodes = QByteArray("<a/>").repeated(MaxReplyNodes - 5);
  return Filled(Head + Nodes + "<a>", "x", "</a>" + Tail);
}
// Accepted: the most attributes, each name as long as fits and all of the
// same length, so that comparing two names reads all of them.
QByteArray MostAttributesLongNames() {
  const qsizetype Length = (MaxReplyBytes - Head.size() - Tail.size()) / MaxReplyAttributes - 16;
  QByteArray Xml = Head + "<a";
  for (qint64 I = 0; I < MaxReplyAttributes; ++I) {
    const QByteArray Number = QByteArray::number(I);
    Xml += " " + QByteArray(Length - Number.size(), 'n') + Number + "=\"\"";
  }
  return Xml + "/>" + Tail;
}
// Accepted: one start tag, its name followed by blanks to the limit.
QByteArray BlanksInATag() { return Filled(Head + "<a", " ", "/>" + Tail); }
QByteArray OneText() { return Filled(Head + "<a>", "x", "</a>" + Tail); }
QByteArray Blanks() { return Filled(Head, " "); }
QByteArray CharacterReferences() { return Filled(Head + "<a>", "&#x1F600;", "</a>" + Tail); }
QByteArray EntityReferences() { return Filled(Head + "<a>", "&amp;", "</a>" + Tail); }
QByteArray OneComment() { return Filled(Head + "<!--", "x", "-->" + Tail); }
QByteArray OneCharacterData() { return Filled(Head + "<a><![CDATA[", "x", "]]></a>" + Tail); }
// Names as long as the reader takes them (it refuses longer ones).
QByteArray LongNames() { return Filled(Head, "<" + QByteArray(4000, 'n') + "/>"); }
QByteArray AttributeValue() { return Filled(Head + "<a b=\"", "&amp;", "\"/>" + Tail); }

// An elevation reply whose number is as long as fits: no number of a place.
QByteArray LongElevation() {
  return Filled(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ElevationResponse><status>OK</status><result>"
      "<elevation>1",
      "0", "</elevation></result></ElevationResponse>\n");
}

} // namespace

const std::vector<TReplyShape> &ReplyShapes() {
#define SHAPE(name) \
  TReplyShape { #name, name }
  static const std::vector<TReplyShape> Shapes = {
      SHAPE(Realistic),
      SHAPE(EntityUsedOften),
      SHAPE(AttributeDefaults),
      SHAPE(AttributesOfOneTag),
      SHAPE(EmptySiblings),
      SHAPE(TextsBetweenElements),
      SHAPE(Comments),
      SHAPE(ProcessingInstructions),
      SHAPE(CharacterDataSections),
      SHAPE(Nesting),
      SHAPE(MostNodes),
      SHAPE(MostAttributesLongNames),
      SHAPE(BlanksInATag),
      SHAPE(OneText),
      SHAPE(Blanks),
      SHAPE(CharacterReferences),
      SHAPE(EntityReferences),
      SHAPE(OneComment),
      SHAPE(OneCharacterData),
      SHAPE(LongNames),
      SHAPE(AttributeValue),
      SHAPE(LongElevation),
  };
#undef SHAPE
  return Shapes;
}
