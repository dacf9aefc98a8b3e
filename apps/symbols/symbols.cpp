/*
 * Builds the symbol table once, on the first call of symbolCategories(), from compact strings and
 * code-point ranges, and searches it. plain(), named(), greek() and range() each turn one kind of
 * source into a list of Symbol; only named() and greek() give keywords. findSymbols() walks the
 * categories in table order and returns each symbol's text at most once, because some symbols,
 * such as ¥ and °, sit in two categories.
 */
#include "symbols.h"

#include <QSet>

namespace mirvek::apps {

namespace {

// Symbols written one after another, separated by spaces.
QList<Symbol> plain(const char *symbols) {
    QList<Symbol> list;
    for (const QString &text : QString::fromUtf8(symbols).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        list.append({text, QString()});
    }
    return list;
}

// Symbols each followed by its keywords: "α:alpha β:beta".
QList<Symbol> named(const char *entries) {
    QList<Symbol> list;
    for (const QString &entry : QString::fromUtf8(entries).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Searching from index 1 means a symbol's own first character is never read as the
        // separator, so an entry such as "::colon" would give the symbol ":".
        const qsizetype colon = entry.indexOf(QLatin1Char(':'), 1);
        // Commas become spaces: "，:逗号,comma" gives the symbol "，" with keywords "逗号 comma".
        list.append({entry.left(colon), entry.mid(colon + 1).replace(QLatin1Char(','), QLatin1Char(' '))});
    }
    return list;
}

QList<Symbol> greek() {
    static const char *const names[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta",
                                        "iota", "kappa", "lambda", "mu", "nu", "xi", "omicron", "pi",
                                        "rho", "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega"};
    QList<Symbol> list;
    // Lower case first, then capitals, each walking the alphabet by code point from α or Α in step
    // with names.
    for (const bool upper : {false, true}) {
        char16_t letter = upper ? u'Α' : u'α';
        for (const char *name : names) {
            // After Ρ the letter is U+03A2, so it steps on to Σ for the name sigma.
            if (letter == u'\u03A2') { // no capital final sigma
                ++letter;
            }
            list.append({QString(QChar(letter)), QString::fromLatin1(name)});
            ++letter;
            // In lower case the letter after ρ is ς, so ς is listed with "sigma final" and the
            // next name, sigma, lands on σ.
            if (!upper && letter == u'ς') { // keep final sigma beside sigma
                list.append({QStringLiteral("ς"), QStringLiteral("sigma final")});
                ++letter;
            }
        }
    }
    return list;
}

// Every code point from first to last, both included; range(U'①', U'⑳') gives twenty symbols.
QList<Symbol> range(char32_t first, char32_t last) {
    QList<Symbol> list;
    for (char32_t c = first; c <= last; ++c) {
        list.append({QString::fromUcs4(&c, 1), QString()});
    }
    return list;
}

} // namespace

const QList<SymbolCategory> &symbolCategories() {
    // A function-local static is built on the first call and shared afterwards, so the returned
    // reference stays valid for the whole run.
    static const QList<SymbolCategory> categories = {
        {QStringLiteral("中文标点 Punctuation"),
         named("，:逗号,comma 。:句号,period 、:顿号 ；:分号,semicolon ：:冒号,colon ？:问号,question ！:叹号,exclamation "
               "“:引号,quote ”:引号,quote ‘:引号,quote ’:引号,quote （:括号,paren ）:括号,paren 《:书名号 》:书名号 "
               "〈:书名号 〉:书名号 【:括号,bracket 】:括号,bracket 「:引号 」:引号 『:引号 』:引号 〔:括号 〕:括号 "
               "〖:括号 〗:括号 …:省略号,ellipsis —:破折号,dash ～:波浪号,tilde ·:间隔号,dot ¥:人民币,yuan "
               "〃:同上 々:叠字 〇:零,zero ※:参见,note")},
        {QStringLiteral("全角 Full-width"), range(U'！', U'～')},
        {QStringLiteral("数学 Math"),
         named("±:plus,minus ×:乘,times ÷:除,divide =:equal ≠:不等,not,equal ≈:约等,approx ≡:恒等 ≤:小于等于,less ≥:大于等于,greater "
               "<:less >:greater ≪:much,less ≫:much,greater ∞:无穷,infinity √:根号,root,sqrt ∛:cube,root ∑:求和,sum "
               "∏:product ∫:积分,integral ∬:integral ∮:integral ∂:偏导,partial ∇:nabla ∆:delta,increment "
               "∈:属于,in ∉:not,in ⊂:子集,subset ⊃:superset ⊆:subset ⊇:superset ∪:并集,union ∩:交集,intersection "
               "∅:空集,empty ∀:任意,forall ∃:存在,exists ¬:非,not ∧:与,and ∨:或,or ⊕:xor ∝:正比,proportional "
               "∠:角,angle ⊥:垂直,perpendicular ∥:平行,parallel ∵:因为,because ∴:所以,therefore ‰:千分,permille "
               "°:度,degree ′:分,prime ″:秒 ½:half ⅓:third ¼:quarter ¾:quarters ²:平方,square ³:立方,cube "
               "π:pi ℵ:aleph")},
        {QStringLiteral("箭头 Arrows"),
         named("←:左,left →:右,right ↑:上,up ↓:下,down ↔:left,right ↕:up,down ↖:up,left ↗:up,right ↘:down,right "
               "↙:down,left ⇐:left,double ⇒:right,double,implies ⇑:up,double ⇓:down,double ⇔:iff,double ↺:逆时针 "
               "↻:顺时针 ➔:right ➜:right ⬅:left ⬆:up ⬇:down ↩:return ↪:return")},
        {QStringLiteral("单位货币 Units & currency"),
         named("¥:人民币,元,yuan,yen $:美元,dollar €:欧元,euro £:英镑,pound ￥:人民币,元,yuan ￡:英镑,pound ₩:韩元,won "
               "₽:卢布,ruble ₹:卢比,rupee ₿:bitcoin ¢:美分,cent ℃:摄氏度,celsius ℉:华氏度,fahrenheit °:度,degree "
               "㎡:平方米 ㎥:立方米 ㎝:厘米,cm ㎜:毫米,mm ㎞:公里,km ㎏:千克,kg ㎎:毫克,mg ㎖:毫升,ml ㎗:dl ℓ:升,litre "
               "‰:千分 %:百分,percent Ω:欧姆,ohm µ:微,micro Å:埃,angstrom №:号,number ™:商标,trademark "
               "©:版权,copyright ®:注册,registered")},
        {QStringLiteral("希腊字母 Greek"), greek()},
        {QStringLiteral("俄文字母 Cyrillic"), range(U'А', U'я') + plain("Ё ё")},
        {QStringLiteral("日文假名 Kana"), range(U'ぁ', U'ゖ') + range(U'ァ', U'ヺ') + plain("ー ゝ ゞ ヽ ヾ")},
        {QStringLiteral("制表符 Box drawing"), range(U'─', U'╿') + range(U'▀', U'▟') + plain("■ □ ▲ △ ▼ ▽ ◆ ◇ ○ ● ◎ ★ ☆")},
        {QStringLiteral("带圈数字 Circled & parenthesised numbers"),
         range(U'①', U'⑳') + range(U'⑴', U'⒇') + range(U'⒈', U'⒛') + range(U'❶', U'❿') + range(U'㈠', U'㈩') +
             range(U'Ⅰ', U'Ⅻ') + range(U'ⅰ', U'ⅻ')},
        {QStringLiteral("表情 Emoji"),
         named("😀:smile,笑 😂:joy,笑哭 🤣:rofl 😊:blush,微笑 😍:love,爱 😘:kiss,亲 😎:cool,酷 🤔:think,思考 😅:sweat,汗 "
               "😭:cry,哭 😡:angry,生气 😱:scream,惊 😴:sleep,睡 🙄:eyeroll 😉:wink 🙂:slight,smile 🙃:upside "
               "👍:赞,thumbs,up,good 👎:thumbs,down 👏:鼓掌,clap 🙏:拜托,pray,thanks 💪:加油,muscle 👌:ok 🤝:握手,handshake "
               "✌:victory,耶 👋:wave,再见 ❤:心,heart,love 💔:心碎,broken,heart 🔥:火,fire 🎉:庆祝,party 🎂:蛋糕,cake "
               "🌹:玫瑰,rose 🍵:茶,tea ☕:咖啡,coffee 🍺:啤酒,beer 🍚:米饭,rice 🧧:红包,red,envelope 🏮:灯笼,lantern "
               "🐶:狗,dog 🐱:猫,cat 🐼:熊猫,panda ☀:太阳,sun 🌙:月亮,moon ⭐:星,star ☔:雨,rain ❄:雪,snow ✅:对,check "
               "❌:错,cross ⚠:警告,warning 💡:想法,idea 📌:pin 📎:clip 📅:日历,calendar ⏰:闹钟,alarm")},
    };
    return categories;
}

QStringList symbolTexts(const QList<Symbol> &symbols) {
    QStringList list;
    for (const auto &symbol : symbols) {
        list << symbol.text;
    }
    return list;
}

QStringList findSymbols(const QString &query) {
    // exact keeps the query's case for comparing with the symbol itself; q, lower-cased, is
    // matched against keywords and category names.
    const QString exact = query.trimmed();
    const QString q = exact.toLower();
    QStringList found;
    if (q.isEmpty()) {
        return found;
    }
    QString codePoint = q;
    // The prefix test runs on the lower-cased q, so U+2192 and u+2192 both reduce to 2192.
    if (codePoint.startsWith(QLatin1String("u+"))) {
        codePoint.remove(0, 2);
    }
    bool isHex = false;
    // Any query that parses whole as hexadecimal also counts as a code point, so "cafe" is tried
    // as 0xCAFE while "beta" is not.
    const uint wanted = codePoint.toUInt(&isHex, 16);
    QSet<QString> seen;
    for (const auto &category : symbolCategories()) {
        // A query inside a category's lower-cased name takes the whole category: "arrow" is in "箭头
        // arrows", so every arrow matches.
        const bool wholeCategory = category.name.toLower().contains(q);
        for (const auto &symbol : category.symbols) {
            // Keywords are matched as a substring of the whole keyword string, so "in" also
            // matches "integral" and "infinity"; the code-point test fits only symbols of one code
            // point.
            const bool match = wholeCategory || symbol.text == exact || symbol.keywords.contains(q) ||
                               (isHex && symbol.text.toUcs4() == QList<uint>{wanted});
            // seen drops the second copy of a symbol listed in two categories, keeping the first
            // one's place.
            if (match && !seen.contains(symbol.text)) {
                seen.insert(symbol.text);
                found << symbol.text;
            }
        }
    }
    return found;
}

} // namespace mirvek::apps
