// The two name tables of CXmlDoc: named character references and character-set names.
#include "XmlInternal.h"

namespace {

// One name and its value, the entry type of both tables. Each name must end in a zero: NameHash
// measures it with wcslen, and SameName looks for the zero after a match.
struct NamedValue {
    // Compared unit by unit with the name being looked up.
    const wchar_t* pName;
    // The code point for an entity and the code page for a character-set name.
    int nValue;
};

// The HTML 4.01 character entities, and "apos".
const NamedValue kEntities[] = {
    {L"nbsp", 160},    {L"iexcl", 161},   {L"cent", 162},     {L"pound", 163},    {L"curren", 164},  {L"yen", 165},
    {L"brvbar", 166},  {L"sect", 167},    {L"uml", 168},      {L"copy", 169},     {L"ordf", 170},    {L"laquo", 171},
    {L"not", 172},     {L"shy", 173},     {L"reg", 174},      {L"macr", 175},     {L"deg", 176},     {L"plusmn", 177},
    {L"sup2", 178},    {L"sup3", 179},    {L"acute", 180},    {L"micro", 181},    {L"para", 182},    {L"middot", 183},
    {L"cedil", 184},   {L"sup1", 185},    {L"ordm", 186},     {L"raquo", 187},    {L"frac14", 188},  {L"frac12", 189},
    {L"frac34", 190},  {L"iquest", 191},  {L"Agrave", 192},   {L"Aacute", 193},   {L"Acirc", 194},   {L"Atilde", 195},
    {L"Auml", 196},    {L"Aring", 197},   {L"AElig", 198},    {L"Ccedil", 199},   {L"Egrave", 200},  {L"Eacute", 201},
    {L"Ecirc", 202},   {L"Euml", 203},    {L"Igrave", 204},   {L"Iacute", 205},   {L"Icirc", 206},   {L"Iuml", 207},
    {L"ETH", 208},     {L"Ntilde", 209},  {L"Ograve", 210},   {L"Oacute", 211},   {L"Ocirc", 212},   {L"Otilde", 213},
    {L"Ouml", 214},    {L"times", 215},   {L"Oslash", 216},   {L"Ugrave", 217},   {L"Uacute", 218},  {L"Ucirc", 219},
    {L"Uuml", 220},    {L"Yacute", 221},  {L"THORN", 222},    {L"szlig", 223},    {L"agrave", 224},  {L"aacute", 225},
    {L"acirc", 226},   {L"atilde", 227},  {L"auml", 228},     {L"aring", 229},    {L"aelig", 230},   {L"ccedil", 231},
    {L"egrave", 232},  {L"eacute", 233},  {L"ecirc", 234},    {L"euml", 235},     {L"igrave", 236},  {L"iacute", 237},
    {L"icirc", 238},   {L"iuml", 239},    {L"eth", 240},      {L"ntilde", 241},   {L"ograve", 242},  {L"oacute", 243},
    {L"ocirc", 244},   {L"otilde", 245},  {L"ouml", 246},     {L"divide", 247},   {L"oslash", 248},  {L"ugrave", 249},
    {L"uacute", 250},  {L"ucirc", 251},   {L"uuml", 252},     {L"yacute", 253},   {L"thorn", 254},   {L"yuml", 255},
    {L"fnof", 402},    {L"Alpha", 913},   {L"Beta", 914},     {L"Gamma", 915},    {L"Delta", 916},   {L"Epsilon", 917},
    {L"Zeta", 918},    {L"Eta", 919},     {L"Theta", 920},    {L"Iota", 921},     {L"Kappa", 922},   {L"Lambda", 923},
    {L"Mu", 924},      {L"Nu", 925},      {L"Xi", 926},       {L"Omicron", 927},  {L"Pi", 928},      {L"Rho", 929},
    {L"Sigma", 931},   {L"Tau", 932},     {L"Upsilon", 933},  {L"Phi", 934},      {L"Chi", 935},     {L"Psi", 936},
    {L"Omega", 937},   {L"alpha", 945},   {L"beta", 946},     {L"gamma", 947},    {L"delta", 948},   {L"epsilon", 949},
    {L"zeta", 950},    {L"eta", 951},     {L"theta", 952},    {L"iota", 953},     {L"kappa", 954},   {L"lambda", 955},
    {L"mu", 956},      {L"nu", 957},      {L"xi", 958},       {L"omicron", 959},  {L"pi", 960},      {L"rho", 961},
    {L"sigmaf", 962},  {L"sigma", 963},   {L"tau", 964},      {L"upsilon", 965},  {L"phi", 966},     {L"chi", 967},
    {L"psi", 968},     {L"omega", 969},   {L"thetasym", 977}, {L"upsih", 978},    {L"piv", 982},     {L"bull", 8226},
    {L"hellip", 8230}, {L"prime", 8242},  {L"Prime", 8243},   {L"oline", 8254},   {L"frasl", 8260},  {L"weierp", 8472},
    {L"image", 8465},  {L"real", 8476},   {L"trade", 8482},   {L"alefsym", 8501}, {L"larr", 8592},   {L"uarr", 8593},
    {L"rarr", 8594},   {L"darr", 8595},   {L"harr", 8596},    {L"crarr", 8629},   {L"lArr", 8656},   {L"uArr", 8657},
    {L"rArr", 8658},   {L"dArr", 8659},   {L"hArr", 8660},    {L"forall", 8704},  {L"part", 8706},   {L"exist", 8707},
    {L"empty", 8709},  {L"nabla", 8711},  {L"isin", 8712},    {L"notin", 8713},   {L"ni", 8715},     {L"prod", 8719},
    {L"sum", 8721},    {L"minus", 8722},  {L"lowast", 8727},  {L"radic", 8730},   {L"prop", 8733},   {L"infin", 8734},
    {L"ang", 8736},    {L"and", 8743},    {L"or", 8744},      {L"cap", 8745},     {L"cup", 8746},    {L"int", 8747},
    {L"there4", 8756}, {L"sim", 8764},    {L"cong", 8773},    {L"asymp", 8776},   {L"ne", 8800},     {L"equiv", 8801},
    {L"le", 8804},     {L"ge", 8805},     {L"sub", 8834},     {L"sup", 8835},     {L"nsub", 8836},   {L"sube", 8838},
    {L"supe", 8839},   {L"oplus", 8853},  {L"otimes", 8855},  {L"perp", 8869},    {L"sdot", 8901},   {L"lceil", 8968},
    {L"rceil", 8969},  {L"lfloor", 8970}, {L"rfloor", 8971},  {L"lang", 9001},    {L"rang", 9002},   {L"loz", 9674},
    {L"spades", 9824}, {L"clubs", 9827},  {L"hearts", 9829},  {L"diams", 9830},   {L"quot", 34},     {L"amp", 38},
    {L"lt", 60},       {L"gt", 62},       {L"OElig", 338},    {L"oelig", 339},    {L"Scaron", 352},  {L"scaron", 353},
    {L"Yuml", 376},    {L"circ", 710},    {L"tilde", 732},    {L"ensp", 8194},    {L"emsp", 8195},   {L"thinsp", 8201},
    {L"zwnj", 8204},   {L"zwj", 8205},    {L"lrm", 8206},     {L"rlm", 8207},     {L"ndash", 8211},  {L"mdash", 8212},
    {L"lsquo", 8216},  {L"rsquo", 8217},  {L"sbquo", 8218},   {L"ldquo", 8220},   {L"rdquo", 8221},  {L"bdquo", 8222},
    {L"dagger", 8224}, {L"Dagger", 8225}, {L"permil", 8240},  {L"lsaquo", 8249},  {L"rsaquo", 8250}, {L"euro", 8364},
    {L"apos", 39},
};

// Character-set names as declared in documents, and their Windows code pages.
const NamedValue kCodePages[] = {
    {L"ebcdic-cp-us", 37},
    {L"x-ebcdic-arabic", 420},
    {L"437", 437},
    {L"codepage437", 437},
    {L"cp437", 437},
    {L"cspc8", 437},
    {L"ibm437", 437},
    {L"asmo-708", 708},
    {L"dos-720", 720},
    {L"ibm737", 737},
    {L"cp500", 775},
    {L"ibm775", 775},
    {L"ibm850", 850},
    {L"cp852", 852},
    {L"ibm852", 852},
    {L"ibm857", 857},
    {L"ibm861", 861},
    {L"dos-862", 862},
    {L"cp866", 866},
    {L"ibm866", 866},
    {L"ibm869", 869},
    {L"cp870", 870},
    {L"dos-874", 874},
    {L"iso-8859-11", 874},
    {L"tis-620", 874},
    {L"windows-874", 874},
    {L"x-ebcdic-greekmodern", 875},
    {L"csshiftjis", 932},
    {L"cswindows31j", 932},
    {L"ms_kanji", 932},
    {L"shift-jis", 932},
    {L"shift_jis", 932},
    {L"x-ms-cp932", 932},
    {L"x-sjis", 932},
    {L"chinese", 936},
    {L"cn-gb", 936},
    {L"csgb2312", 936},
    {L"csgb231280", 936},
    {L"csiso58gb231280", 936},
    {L"gb2312", 936},
    {L"gb2312-80", 936},
    {L"gb231280", 936},
    {L"gb_2312-80", 936},
    {L"gbk", 936},
    {L"iso-ir-58", 936},
    {L"csksc56011987", 949},
    {L"euc-kr", 949},
    {L"iso-ir-149", 949},
    {L"korean", 949},
    {L"ks_c_5601", 949},
    {L"ks_c_5601-1987", 949},
    {L"ks_c_5601-1989", 949},
    {L"ks_c_5601_1987", 949},
    {L"ksc5601", 949},
    {L"ksc_5601", 949},
    {L"big5", 950},
    {L"cn-big5", 950},
    {L"csbig5", 950},
    {L"x-x-big5", 950},
    {L"cp1026", 1026},
    {L"x-ebcdic-cp-us-euro", 1140},
    {L"x-ebcdic-denmarknorway-euro", 1142},
    {L"x-ebcdic-finlandsweden-euro", 1143},
    {L"x-ebcdic-france", 1143},
    {L"x-ebcdic-germany-euro", 1143},
    {L"x-ebcdic-italy-euro", 1144},
    {L"x-ebcdic-spain-euro", 1145},
    {L"x-ebcdic-uk-euro", 1146},
    {L"x-ebcdic-france-euro", 1147},
    {L"x-ebcdic-international-euro", 1148},
    {L"x-ebcdic-icelandic-euro", 1149},
    {L"unicode", 1200},
    {L"utf-16", 1200},
    {L"unicodefffe", 1201},
    {L"windows-1250", 1250},
    {L"x-cp1250", 1250},
    {L"windows-1251", 1251},
    {L"x-cp1251", 1251},
    {L"iso-ir-6", 1252},
    {L"us", 1252},
    {L"windows-1252", 1252},
    {L"x-ansi", 1252},
    {L"windows-1253", 1253},
    {L"windows-1254", 1254},
    {L"iso_8859-8-i", 1255},
    {L"windows-1255", 1255},
    {L"cp1256", 1256},
    {L"windows-1256", 1256},
    {L"windows-1257", 1257},
    {L"windows-1258", 1258},
    {L"johab", 1361},
    {L"macintosh", 10000},
    {L"x-mac-japanese", 10001},
    {L"x-mac-chinesetrad", 10002},
    {L"x-mac-korean", 10003},
    {L"x-mac-arabic", 10004},
    {L"x-mac-hebrew", 10005},
    {L"x-mac-greek", 10006},
    {L"x-mac-cyrillic", 10007},
    {L"x-mac-chinesesimp", 10008},
    {L"x-mac-ce", 10029},
    {L"x-mac-icelandic", 10079},
    {L"x-mac-turkish", 10081},
    {L"x-chinese-cns", 20000},
    {L"x-chinese-eten", 20002},
    {L"x-ia5", 20105},
    {L"x-ia5-german", 20106},
    {L"x-ia5-swedish", 20107},
    {L"x-ia5-norwegian", 20108},
    {L"ansi_x3.4-1968", 20127},
    {L"ansi_x3.4-1986", 20127},
    {L"ascii", 20127},
    {L"cp367", 20127},
    {L"csascii", 20127},
    {L"ibm367", 20127},
    {L"iso-ir-6us", 20127},
    {L"iso646-us", 20127},
    {L"iso_646.irv:1991", 20127},
    {L"us-ascii", 20127},
    {L"x-ebcdic-germany", 20273},
    {L"x-ebcdic-denmarknorway", 20277},
    {L"x-ebcdic-finlandsweden", 20278},
    {L"x-ebcdic-italy", 20280},
    {L"x-ebcdic-spain", 20284},
    {L"x-ebcdic-uk", 20285},
    {L"x-ebcdic-japanesekatakana", 20290},
    {L"x-ebcdic-greek", 20423},
    {L"x-ebcdic-hebrew", 20424},
    {L"x-ebcdic-koreanextended", 20833},
    {L"x-ebcdic-thai", 20838},
    {L"cskoi8r", 20866},
    {L"koi", 20866},
    {L"koi8", 20866},
    {L"koi8-r", 20866},
    {L"koi8r", 20866},
    {L"x-ebcdic-icelandic", 20873},
    {L"x-ebcdic-cyrillicrussian", 20880},
    {L"x-ebcdic-turkish", 20905},
    {L"x-ebcdic-cyrillicserbianbulgarian", 21025},
    {L"koi8-ru", 21866},
    {L"koi8-u", 21866},
    {L"cp819", 28591},
    {L"ibm819", 28591},
    {L"iso-8859-1", 28591},
    {L"iso-ir-100", 28591},
    {L"iso8859-1", 28591},
    {L"iso_8859-1", 28591},
    {L"iso_8859-1:1987", 28591},
    {L"l1", 28591},
    {L"latin1", 28591},
    {L"csisolatin2", 28592},
    {L"iso-8859-2", 28592},
    {L"iso-ir-101", 28592},
    {L"iso8859-2", 28592},
    {L"iso_8859-2", 28592},
    {L"iso_8859-2:1987", 28592},
    {L"l2", 28592},
    {L"latin2", 28592},
    {L"csiso", 28593},
    {L"iso-8859-3", 28593},
    {L"iso-ir-109", 28593},
    {L"iso_8859-3", 28593},
    {L"iso_8859-3:1988", 28593},
    {L"l3", 28593},
    {L"latin3", 28593},
    {L"csisolatin4", 28594},
    {L"iso-8859-4", 28594},
    {L"iso-ir-110", 28594},
    {L"iso_8859-4", 28594},
    {L"iso_8859-4:1988", 28594},
    {L"l4", 28594},
    {L"latin4", 28594},
    {L"csisolatin5", 28595},
    {L"csisolatincyrillic", 28595},
    {L"cyrillic", 28595},
    {L"iso-8859-5", 28595},
    {L"iso-ir-144", 28595},
    {L"iso_8859-5", 28595},
    {L"iso_8859-5:1988", 28595},
    {L"l5", 28595},
    {L"arabic", 28596},
    {L"csisolatinarabic", 28596},
    {L"ecma-114", 28596},
    {L"iso-8859-6", 28596},
    {L"iso-ir-127", 28596},
    {L"iso_8859-6", 28596},
    {L"iso_8859-6:1987", 28596},
    {L"csisolatingreek", 28597},
    {L"ecma-118", 28597},
    {L"elot_928", 28597},
    {L"greek", 28597},
    {L"greek8", 28597},
    {L"iso-8859-7", 28597},
    {L"iso-ir-126", 28597},
    {L"iso_8859-7", 28597},
    {L"iso_8859-7:1987", 28597},
    {L"csisolatinhebrew", 28598},
    {L"hebrew", 28598},
    {L"iso-8859-8", 28598},
    {L"iso-ir-138", 28598},
    {L"iso_8859-8", 28598},
    {L"iso_8859-8:1988", 28598},
    {L"visual", 28598},
    {L"iso-8859-9", 28599},
    {L"iso-ir-148", 28599},
    {L"iso_8859-9", 28599},
    {L"iso_8859-9:1989", 28599},
    {L"latin5", 28599},
    {L"iso-8859-15", 28605},
    {L"iso_8859-15", 28605},
    {L"l9", 28605},
    {L"latin9", 28605},
    {L"x-europa", 29001},
    {L"iso-8859-8-i", 38598},
    {L"logical", 38598},
    {L"iso-2022-jp", 50220},
    {L"_iso-2022-jp", 50221},
    {L"csiso2022jp", 50221},
    {L"_iso-2022-jp$sio", 50222},
    {L"csiso2022kr", 50225},
    {L"iso-2022-kr", 50225},
    {L"x-ebcdic-japaneseandkana", 50930},
    {L"x-ebcdic-japaneseanduscanada", 50933},
    {L"x-ebcdic-koreanandkoreanextended", 50933},
    {L"x-ebcdic-simplifiedchinese", 50935},
    {L"x-ebcdic-traditionalchinese", 50937},
    {L"x-ebcdic-japaneseandjapaneselatin", 50939},
    {L"cseucpkdfmtjapanese", 51932},
    {L"euc-jp", 51932},
    {L"extended_unix_code_packed_format_for_japanese", 51932},
    {L"x-euc", 51932},
    {L"x-euc-jp", 51932},
    {L"euc-cn", 51936},
    {L"x-euc-cn", 51936},
    {L"cseuckr", 51949},
    {L"hz-gb-2312", 52936},
    {L"x-iscii-de", 57002},
    {L"x-iscii-be", 57003},
    {L"x-iscii-ta", 57004},
    {L"x-iscii-te", 57005},
    {L"x-iscii-as", 57006},
    {L"x-iscii-or", 57007},
    {L"x-iscii-ka", 57008},
    {L"x-iscii-ma", 57009},
    {L"x-iscii-gu", 57010},
    {L"x-iscii-pa", 57011},
    {L"csunicode11utf7", 65000},
    {L"unicode-1-1-utf-7", 65000},
    {L"utf-7", 65000},
    {L"x-unicode-2-0-utf-7", 65000},
    {L"unicode-1-1-utf-8", 65001},
    {L"unicode-2-0-utf-8", 65001},
    {L"utf-8", 65001},
    {L"x-unicode-2-0-utf-8", 65001},
};

// Buckets a name by the sum of its units after AsciiLower, modulo N.
template <size_t N>
int BucketOf(const wchar_t* name, int length) {
    UINT sum = 0;
    // A sum ignores the order of units, so "lt" and "tl" share a bucket, and AsciiLower puts names
    // that differ only in the case it folds, such as "lt" and "LT", together too; SameName decides
    // between them.
    for (int k = 0; k < length; ++k) sum += xmlinternal::AsciiLower(name[k]);
    // The result lies in 0 to N - 1, an index into m_head.
    return int(sum % N);
}

// A chained hash table over one of the name tables, keyed by the lower-cased name.
template <size_t Buckets, size_t Count>
class NameHash {
public:
    // Builds one chain per bucket over the table. The table is held by reference, not copied, so
    // it must outlive the hash; both tables are static arrays.
    explicit NameHash(const NamedValue (&table)[Count]) : m_table(table) {
        // -1 marks an empty bucket and also the end of a chain.
        for (size_t b = 0; b < Buckets; ++b) m_head[b] = -1;
        // Walking the table backwards and pushing each entry at the head of its bucket leaves
        // every chain in table order, which decides which entry a visitor sees first.
        for (int k = int(Count) - 1; k >= 0; --k) {
            // Table names are hashed with the same BucketOf as lookups, so a name can only be
            // found in its own bucket.
            int bucket = BucketOf<Buckets>(table[k].pName, int(wcslen(table[k].pName)));
            m_next[k] = m_head[bucket];
            m_head[bucket] = k;
        }
    }
    template <typename Visit>
    void ForEachInBucket(const wchar_t* name, int length, Visit visit) const {
        // Calls visit for each entry of the name's bucket in table order until visit returns
        // false. Entries of other names in the same bucket are visited too, so visit must compare
        // names itself.
        for (int k = m_head[BucketOf<Buckets>(name, length)]; k >= 0; k = m_next[k])
            if (!visit(m_table[k])) return;
    }

private:
    // The table the chains index into.
    const NamedValue (&m_table)[Count];
    // Index of the first entry of each bucket, -1 when empty.
    int m_head[Buckets];
    // For each table entry, the index of the next entry in its bucket, -1 at the end.
    int m_next[Count];
};

// True when tableName has exactly length units, each equal to the matching unit of name, or equal
// after AsciiLower on both sides when ignoreCase is set.
bool SameName(const wchar_t* tableName, const wchar_t* name, int length, bool ignoreCase) {
    for (int k = 0; k < length; ++k) {
        wchar_t a = tableName[k], b = name[k];
        // A table name shorter than length fails at its zero; name itself needs no zero, since
        // only length units are read.
        if (a == 0) return false;
        if (a != b && !(ignoreCase && xmlinternal::AsciiLower(a) == xmlinternal::AsciiLower(b))) return false;
    }
    // A table name longer than length fails here, so "sigmaf" never matches the name "sigma".
    return tableName[length] == 0;
}

// True when the name holds one of the ASCII letters A to Z; other units do not count.
bool HasUpper(const wchar_t* name) {
    for (; *name; ++name)
        if (*name >= L'A' && *name <= L'Z') return true;
    return false;
}

}  // namespace

namespace xmlinternal {

// Returns the value of the entity named by the first length units of name, or 0 when none matches.
// An exact match ends the search; otherwise a match that ignores case is used.
UINT LookupEntity(const wchar_t* name, int length) {
    // Built once on the first call with 130 buckets; later calls reuse it.
    static const NameHash<130, sizeof(kEntities) / sizeof(kEntities[0])> hash(kEntities);
    // Both hold values and 0 means none; no entity in the table has the value 0, so 0 is free to
    // mean not found.
    int exact = 0, folded = 0;
    bool foldedHasUpper = false;
    hash.ForEachInBucket(name, length, [&](const NamedValue& entry) {
        // An exact match is taken at once and the walk stops.
        if (SameName(entry.pName, name, length, false)) {
            exact = entry.nValue;
            return false;
        }
        // Of two names that differ only in case, the one with an upper-case letter wins.
        if (SameName(entry.pName, name, length, true) && (!folded || (!foldedHasUpper && HasUpper(entry.pName)))) {
            // Example: for "AGRAVE" both "Agrave" and "agrave" match ignoring case; whichever
            // comes first in the chain, "Agrave" is kept, since it has an upper-case letter and
            // "agrave" has none.
            folded = entry.nValue;
            foldedHasUpper = HasUpper(entry.pName);
        }
        // Returning true keeps the walk going, so a later exact match still wins over a folded
        // one.
        return true;
    });
    // folded is used only when no entry matched exactly.
    return UINT(exact ? exact : folded);
}

// Returns the code page listed for the name, or -1 when none is. The comparison is exact, and
// every table name is lower case, so the caller must pass a lower-case name: "utf-8" finds its
// entry, "UTF-8" does not.
int LookupCodePage(const std::wstring& lowerName) {
    // Built once on the first call with 150 buckets; later calls reuse it.
    static const NameHash<150, sizeof(kCodePages) / sizeof(kCodePages[0])> hash(kCodePages);
    int codePage = -1;
    hash.ForEachInBucket(lowerName.c_str(), int(lowerName.size()), [&](const NamedValue& entry) {
        // Other names in the bucket are passed over; the first entry in table order with this
        // exact name supplies the value and stops the walk.
        if (!SameName(entry.pName, lowerName.c_str(), int(lowerName.size()), false)) return true;
        codePage = entry.nValue;
        return false;
    });
    // Still -1 when no entry matched.
    return codePage;
}

}  // namespace xmlinternal
