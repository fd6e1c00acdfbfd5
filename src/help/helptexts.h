#pragma once

#include <QString>

namespace vextor {

// The fixed reading matter of the help pages and the addresses they lead to. Page texts
// use CR LF line ends, as the pages were written with.
namespace helptexts {

inline constexpr char SiteUrl[] = "https://www.norvexa.example";
inline constexpr char WebHelpUrl[] = "https://www.norvexa.example/help/help.htm";
inline constexpr char OrderUrl[] = "https://www.norvexa.example/order.htm";
inline constexpr char SupportAddress[] = "support@norvexa.example";
inline constexpr char SalesAddress[] = "sales@norvexa.example";
inline constexpr char WebHelpLinkText[] = "Click Here for Web help";

QString navigation();
QString certification();
QString readMe();
QString ordering();

} // namespace helptexts

} // namespace vextor
