/*
 * Builds what the tests' fake map services exchange: XML reply bodies, the request paths the
 * server should see, and a configuration aimed at the local HTTPS test server and a DNS server on
 * localhost. Each builder joins its arguments into the text as given, with no escaping.
 */
#include "geotestsupport.h"

QByteArray GeoCodeXml(const QByteArray &Status, const QList<TPlace> &Places) {
  QByteArray Xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GeocodeResponse>\n";
  // A null Status leaves out the status element, while an empty but non-null one writes an empty
  // element.
  if (!Status.isNull()) Xml += " <status>" + Status + "</status>\n";
  for (const TPlace &Place : Places) {
    Xml += " <result>\n";
    for (const QByteArray &Type : Place.Types) Xml += "  <type>" + Type + "</type>\n";
    Xml += "  <formatted_address>" + Place.Address + "</formatted_address>\n";
    // A null Lat drops the whole geometry block, and Lng is ignored with it.
    if (!Place.Lat.isNull())
      Xml += "  <geometry>\n   <location>\n    <lat>" + Place.Lat + "</lat>\n    <lng>" + Place.Lng +
             "</lng>\n   </location>\n   <location_type>APPROXIMATE</location_type>\n"
             "  </geometry>\n";
    Xml += "  <place_id>x</place_id>\n </result>\n";
  }
  return Xml + "</GeocodeResponse>\n";
}

QByteArray ElevationXml(const QByteArray &Status, const QByteArray &Elevation) {
  // Only the status and elevation vary; the location and resolution are fixed.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ElevationResponse>\n <status>" + Status +
         "</status>\n <result>\n  <location>\n   <lat>1</lat>\n   <lng>2</lng>\n  </location>\n"
         "  <elevation>" +
         Elevation +
         "</elevation>\n  <resolution>4.77</resolution>\n"
         " </result>\n</ElevationResponse>\n";
}

QByteArray TimeZoneXml(const QByteArray &Status, const QByteArray &Raw, const QByteArray &Dst,
                       const QByteArray &Id, const QByteArray &Name) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TimeZoneResponse>\n <status>" + Status +
         "</status>\n <raw_offset>" + Raw + "</raw_offset>\n <dst_offset>" + Dst +
         "</dst_offset>\n <time_zone_id>" + Id + "</time_zone_id>\n <time_zone_name>" + Name +
         "</time_zone_name>\n</TimeZoneResponse>\n";
}

QByteArray GeoCodePath(const QByteArray &EncodedAddress) {
  // The comma after the address is part of the expected path: "Rome" gives
  // "/maps/api/geocode/xml?address=Rome,&language=EN&sensor=false".
  return "/maps/api/geocode/xml?address=" + EncodedAddress + ",&language=EN&sensor=false";
}

QByteArray ElevationPath(const QByteArray &LatLng) {
  return "/maps/api/elevation/xml?locations=" + LatLng + "&sensor=false";
}

QByteArray TimeZonePath(const QByteArray &LatLng, const QByteArray &Timestamp) {
  return "/maps/api/timezone/xml?location=" + LatLng + "&timestamp=" + Timestamp +
         "&language=EN&sensor=false";
}

TGeoServiceConfig TestConfig(const TTestServer &Server, quint16 DnsPort, int TimeoutMs) {
  TGeoServiceConfig Config;
  Config.BaseURL = Server.Url(QString());
  Config.DnsServer = QStringLiteral("127.0.0.1");
  Config.DnsPort = DnsPort;
  // The probe timeout stays at 2000 ms whatever TimeoutMs is; TimeoutMs reaches only the network
  // settings.
  Config.ProbeTimeoutMs = 2000;
  Config.Network.SslConfiguration = TrustingTestCertificate();
  Config.Network.TimeoutMs = TimeoutMs;
  return Config;
}
