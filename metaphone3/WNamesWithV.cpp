/*
 * Decides whether a word begins with a name whose W may be said as V, which makes
 * encodeInitialWVowel add V or F to the alternate key. Names of four to ten letters sit in one
 * sorted list per length, searched by halving; three short beginnings and the few longer names are
 * compared directly. A match needs only the start of the word, so one hit in any list is enough.
 * The order of the lists is checked at compile time, because the search relies on it.
 */
#include "Metaphone3.h"

#include <cstddef>

namespace {

// Names in which the initial W may be said as a V, by length; a word that begins with one matches.
// Each list is kept in alphabetical order, so that a look-up can halve it at every step.
constexpr char wNamesWithV4[][5] = {"WADA", "WAHL", "WALT", "WALZ", "WANN", "WASS", "WEHR", "WEIL",
                                    "WEIN", "WEIS", "WELK", "WENZ", "WERT", "WIER", "WIKE", "WILE",
                                    "WILK", "WINE", "WINK", "WINT", "WIRT", "WISE", "WOLF", "WOLK",
                                    "WOLL", "WULF", "WURM", "WYSE", "WYSS"};
// The second dimension is the name length plus one for the closing zero. A new name belongs in the
// list of its own length: a shorter one would still compile, but its zero padding would be
// compared with letters of the word.
constexpr char wNamesWithV5[][6] = {
    "WAGAR", "WAGER", "WALCK", "WALKO", "WALLA", "WALTZ", "WANDA", "WARGO", "WEBER",
    "WEBRE", "WEDEL", "WEESE", "WEISE", "WEIST", "WEISZ", "WEITZ", "WELKE", "WENDT",
    "WENTZ", "WERTH", "WERTS", "WERTZ", "WEYER", "WIBLE", "WIEBE", "WIENS", "WIESE",
    "WIEST", "WILDS", "WILKE", "WILLE", "WILMA", "WILTZ", "WIMER", "WINER", "WINES",
    "WIRTH", "WIRTZ", "WISER", "WITTE", "WITTY", "WOLAK", "WOLFF", "WOMAC", "WOOLF",
    "WUEST", "WULFF", "WURST", "WURTH", "WYBLE", "WYDRA", "WYGAN", "WYMER"};
constexpr char wNamesWithV6[][7] = {
    "WACKER", "WAGNER", "WAGNON", "WALLEN", "WALLIN", "WALSER", "WANNER", "WARFEL", "WARMAN",
    "WARNKE", "WASHER", "WASSER", "WAXMAN", "WEGMAN", "WEGNER", "WEHNER", "WEHRLE", "WEIBEL",
    "WEIGEL", "WEIGLE", "WEIKEL", "WEILER", "WEIMER", "WEINER", "WEISER", "WELSCH", "WELTER",
    "WENDEL", "WENGER", "WENNER", "WENZEL", "WERNER", "WESNER", "WESSEL", "WESTER", "WESTRA",
    "WETTER", "WETZEL", "WEXLER", "WEYANT", "WHITTY", "WIDMAN", "WIDMER", "WIDNER", "WIENER",
    "WILHAM", "WILKEN", "WILKER", "WILKEY", "WILKIE", "WILLER", "WILNER", "WILTSE", "WIMMER",
    "WINANS", "WINDLE", "WINKEL", "WINKLE", "WINNER", "WISNER", "WISSER", "WITMAN", "WITMER",
    "WITTEN", "WITTER", "WITTIG", "WITZEL", "WOJCIK", "WOLKEN", "WOLTER", "WROBEL", "WUNDER",
    "WUNSCH", "WYCOFF", "WYNTER", "WYRICK", "WYSONG"};
constexpr char wNamesWithV7[][8] = {
    "WACHTEL", "WACHTER", "WAGAMAN", "WALBORN", "WALCZAK", "WALDMAN", "WALDRUP", "WALLACH",
    "WALLICK", "WALLNER", "WALTHER", "WALTMAN", "WALTRIP", "WAMPLER", "WARLICK", "WARNICK",
    "WARTHEN", "WAYMIRE", "WEEDMAN", "WEESNER", "WEGENER", "WEIDLER", "WEIDMAN", "WEIDNER",
    "WEIGAND", "WEILAND", "WEINMAN", "WEISNER", "WEISSER", "WEITZEL", "WELCHER", "WELLMAN",
    "WENDELL", "WENDLER", "WENTZEL", "WESSELS", "WESTMAN", "WETZLER", "WHELESS", "WHETSEL",
    "WHETZEL", "WHISMAN", "WHITNER", "WIDEMAN", "WIDENER", "WIEDMAN", "WIEGAND", "WIELAND",
    "WIERSMA", "WIESNER", "WILBERT", "WILCHER", "WILDMAN", "WILFONG", "WILHELM", "WILHOIT",
    "WILLEMS", "WILLIAM", "WILLMAN", "WILLMON", "WILLSEY", "WINBUSH", "WINDERS", "WINEGAR",
    "WINGERT", "WINGLER", "WINKLER", "WINKLES", "WINLAND", "WIREMAN", "WISEMAN", "WISHART",
    "WITTMAN", "WITTMER", "WOLBERT", "WOLFRAM", "WOLFSON", "WOLTERS", "WOMMACK", "WORTMAN",
    "WOTRING", "WOZNIAK", "WURSTER", "WYCKOFF", "WYNKOOP", "WYSOCKI"};
constexpr char wNamesWithV8[][9] = {
    "WAGGENER", "WALDROUP", "WALRAVEN", "WASINGER", "WECHSLER", "WEHMEYER", "WEINMANN", "WEISBERG",
    "WEISHAAR", "WEISSMAN", "WEITZMAN", "WENDLAND", "WENDLING", "WESTBERG", "WESTBURY", "WESTHOFF",
    "WESTLING", "WESTLUND", "WESTPHAL", "WESTRICK", "WHELCHEL", "WHISNANT", "WICKLUND", "WIEDEMAN",
    "WILHOITE", "WILLHITE", "WINBORNE", "WININGER", "WISNESKI", "WOLFGANG", "WOLFGRAM"};
constexpr char wNamesWithV9[][10] = {
    "WALKOWIAK", "WANAMAKER", "WARKENTIN", "WASSERMAN", "WEINSTEIN", "WEINSTOCK", "WEINTRAUB",
    "WEISINGER", "WESTERMAN", "WHISENANT", "WIECHMANN", "WIECZOREK", "WILHEMINA", "WILLEFORD",
    "WINKELMAN", "WINKFIELD", "WINKLEMAN", "WITKOWSKI", "WOJTOWICZ"};
constexpr char wNamesWithV10[][11] = {
    "WAGUESPACK", "WANNAMAKER", "WASILEWSKI", "WEINBERGER", "WEINGARTEN", "WEISGERBER",
    "WEISSINGER", "WESOLOWSKI", "WESTENDORF", "WESTERBERG", "WESTERLUND", "WESTERVELT",
    "WHISENHUNT", "WILDERMUTH", "WINEBARGER", "WISNIEWSKI", "WROBLEWSKI", "WUNDERLICH"};

// Compares each name with the one before it at the first letter where they differ: WALT and WALZ
// part at index 3, and T comes before Z. A list of one name counts as sorted.
template <std::size_t L, std::size_t W> constexpr bool isSorted(const char (&list)[L][W])
{
    for (std::size_t i = 1; i < L; ++i) {
        std::size_t j = 0;
        while (j + 1 < W && list[i - 1][j] == list[i][j])
            ++j;
        // j + 1 == W means that all letters were equal, so a repeated name fails as well. This
        // test comes first and settles the case before the closing zeros are compared.
        if (j + 1 == W || list[i - 1][j] > list[i][j])
            return false;
    }
    return true;
}

// A name out of place would not crash anything; the search could just miss it without a sign.
// Stopping the build makes such a slip visible.
static_assert(isSorted(wNamesWithV4) && isSorted(wNamesWithV5) && isSorted(wNamesWithV6) &&
                  isSorted(wNamesWithV7) && isSorted(wNamesWithV8) && isSorted(wNamesWithV9) &&
                  isSorted(wNamesWithV10),
              "the W names must stay in alphabetical order, without repeats");

// The first W - 1 units of the text, which has `length` of them, are a member of the list.
template <std::size_t L, std::size_t W>
bool beginsWithMember(const QChar *text, int length, const char (&list)[L][W])
{
    constexpr int n = int(W) - 1;
    // The loop below reads n units without further checks, so a shorter text, including an empty
    // one, has to leave here.
    if (length < n)
        return false;
    // The candidates are the members from low up to but not including high. "WOLFGANG" against the
    // 29 four-letter names meets WIKE at 14, moves low to 15 and finds WOLF at 22.
    std::size_t low = 0;
    std::size_t high = L;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        // Ends up as the difference at the first unequal letter, or 0 when all n agree. Its sign
        // must follow the same order that isSorted checks, or the search would turn the wrong way.
        // A unit beyond ASCII is simply greater than any letter in the list.
        int order = 0;
        for (int i = 0; i < n && order == 0; ++i)
            order = int(text[i].unicode()) - int(static_cast<unsigned char>(list[middle][i]));
        if (order == 0)
            return true;
        // Both branches leave out middle itself, so the range shrinks each time and the loop ends.
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return false;
}

} // namespace

// "weber", "wolfgang", "waxman"
bool Metaphone3::isWNameWithV() const
{
    const QChar *text = word.constData();
    // These tests change nothing, so their order affects only speed, not the result. Names of more
    // than ten letters have no list and are written out at the end.
    return beginsWith("WEE", "WIX", "WAX") || beginsWithMember(text, length, wNamesWithV4) ||
           beginsWithMember(text, length, wNamesWithV5) ||
           beginsWithMember(text, length, wNamesWithV6) ||
           beginsWithMember(text, length, wNamesWithV7) ||
           beginsWithMember(text, length, wNamesWithV8) ||
           beginsWithMember(text, length, wNamesWithV9) ||
           beginsWithMember(text, length, wNamesWithV10) ||
           beginsWith("WALDSCHMIDT", "WEINGARTNER", "WINEBRENNER") || beginsWith("WOLFENBARGER") ||
           beginsWith("WOJCIECHOWSKI");
}
