/*
 * Builds the customer packet a new domain starts with: an XML data packet with a fixed field list
 * and one placeholder row, in which only the domain's id and short name are filled in.
 */
#include "data/uArchParameters.h"
#include "data/uXmlAttribute.h"

// Returns the packet text with DomainId set to domainId in decimal and DomainName set to
// domainShortName; every other column holds a placeholder.
QString TfrmArchParameters::DefaultCustomerPacket(int domainId, const QString& domainShortName)
{
    // The placeholders are written with entities so that, once parsed, they read as bracketed
    // labels such as <City>. The short name is escaped because it lands inside a quoted attribute.
    // The two-argument arg fills %1 and %2 in one pass, so a "%1" inside the name stays as it is.
    return QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>"
                          "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                          "<FIELD attrname=\"CustNo\" fieldtype=\"i4\"/>"
                          "<FIELD attrname=\"DomainId\" fieldtype=\"i4\"/>"
                          "<FIELD attrname=\"DomainName\" fieldtype=\"string\" WIDTH=\"30\"/>"
                          "<FIELD attrname=\"Company\" fieldtype=\"string\" WIDTH=\"60\"/>"
                          "<FIELD attrname=\"Addr1\" fieldtype=\"string\" WIDTH=\"30\"/>"
                          "<FIELD attrname=\"Addr2\" fieldtype=\"string\" WIDTH=\"30\"/>"
                          "<FIELD attrname=\"City\" fieldtype=\"string\" WIDTH=\"15\"/>"
                          "<FIELD attrname=\"StateProvince\" fieldtype=\"string\" WIDTH=\"20\"/>"
                          "<FIELD attrname=\"Zip\" fieldtype=\"string\" WIDTH=\"10\"/>"
                          "<FIELD attrname=\"Country\" fieldtype=\"string\" WIDTH=\"20\"/>"
                          "<FIELD attrname=\"Phone\" fieldtype=\"string\" WIDTH=\"24\"/>"
                          "<FIELD attrname=\"FAX\" fieldtype=\"string\" WIDTH=\"24\"/>"
                          "<FIELD attrname=\"EMail\" fieldtype=\"string\" WIDTH=\"64\"/>"
                          "</FIELDS><PARAMS LCID=\"1033\"/></METADATA><ROWDATA>"
                          "<ROW CustNo=\"101\" DomainId=\"%1\" DomainName=\"%2\" "
                          "Company=\"&lt;Customer&gt;\" Addr1=\"&lt;Address 1&gt;\" "
                          "Addr2=\"&lt;Address 2&gt;\" City=\"&lt;City&gt;\" "
                          "StateProvince=\"&lt;State/Province&gt;\" Zip=\"&lt;Zip&gt;\" "
                          "Country=\"&lt;Country&gt;\" Phone=\"&lt;Phone&gt;\" FAX=\"&lt;Fax&gt;\" "
                          "EMail=\"&lt;e-mail&gt;\"/></ROWDATA></DATAPACKET>")
        .arg(QString::number(domainId), vardomel::EscapeXmlAttribute(domainShortName));
}
