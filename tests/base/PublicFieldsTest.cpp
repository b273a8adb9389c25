// A field whose name ends in an underscore is private state of its class, reached through
// accessors. This check reads every source file of the tree and fails naming each such field that
// is public (declared in a struct, or under "public:"), since that is what lets code outside the
// class read and write it. It reads formatted code (one declaration per line is not required, but
// comments, strings and preprocessor lines are skipped), which is all the tree holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The text with comments, string and character literals blanked and preprocessor lines removed;
// line breaks are kept so that positions still name their line.
std::string StripNoise(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    bool lineStart = true;
    while (i < text.size()) {
        char c = text[i];
        if (lineStart) {
            size_t j = i;
            while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
            if (j < text.size() && text[j] == '#') {
                // A directive, with its continuation lines.
                while (j < text.size() && text[j] != '\n') {
                    if (text[j] == '\\' && j + 1 < text.size() && text[j + 1] == '\n') ++j, out += '\n';
                    ++j;
                }
                i = j;
                continue;
            }
        }
        lineStart = false;
        if (c == '\n') {
            out += '\n';
            lineStart = true;
            ++i;
        } else if (text.substr(i, 2) == "//") {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (text.substr(i, 2) == "/*") {
            size_t end = text.find("*/", i + 2);
            end = end == std::string_view::npos ? text.size() : end + 2;
            for (; i < end; ++i)
                if (text[i] == '\n') out += '\n';
        } else if (c == 'R' && text.substr(i, 2) == "R\"") {
            size_t open = text.find('(', i);
            std::string close = ")" + std::string(text.substr(i + 2, open - i - 2)) + "\"";
            size_t end = text.find(close, open);
            end = end == std::string_view::npos ? text.size() : end + close.size();
            out += "\"\"";
            for (; i < end; ++i)
                if (text[i] == '\n') out += '\n';
        } else if (c == '"' ||
                   (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
            // A literal (a quote after a digit is a digit separator).
            out += c;
            ++i;
            while (i < text.size() && text[i] != c && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
            out += c;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The statement without its "template <...>" parameter lists (whose "class T" names no class).
std::string WithoutTemplateHeads(const std::string& statement) {
    std::string out;
    size_t i = 0;
    while (i < statement.size()) {
        size_t at = statement.find("template", i);
        if (at == std::string::npos) break;
        size_t open = statement.find_first_not_of(" \t\n", at + 8);
        bool word = at > 0 &&
                    (std::isalnum(static_cast<unsigned char>(statement[at - 1])) || statement[at - 1] == '_');
        if (word || open == std::string::npos || statement[open] != '<') {
            out += statement.substr(i, at + 8 - i);
            i = at + 8;
            continue;
        }
        out += statement.substr(i, at - i);
        int depth = 0;
        size_t j = open;
        for (; j < statement.size(); ++j) {
            if (statement[j] == '<') ++depth;
            if (statement[j] == '>' && --depth == 0) break;
        }
        i = j + 1;
    }
    if (i < statement.size()) out += statement.substr(i);
    return out;
}

struct Found {
    int line;
    std::string name;
};

// Public data members named with a trailing underscore, in order.
std::vector<Found> PublicTrailingUnderscoreFields(std::string_view source) {
    static const std::regex kClassHead(R"((^|[^\w])(class|struct|union)\s+[^;]*$)");
    static const std::regex kEnumHead(R"((^|[^\w])enum\b)");
    static const std::regex kLabel(R"((^|[^\w])(public|private|protected)\s*:(?!:))");
    static const std::regex kComponentMacro(R"(^\s*STEPLOG_COMPONENT\s*\([^)]*\))");
    static const std::regex kFieldName(R"((^|[^\w])([A-Za-z]\w*_)\s*(\[[^\]]*\]\s*)*$)");
    static const std::regex kNotAField(R"(^\s*(using|typedef|friend|static_assert|return|template)\b)");

    struct Scope {
        bool isClass;
        bool isPublic;
    };
    std::vector<Scope> scopes;
    std::vector<Found> found;
    std::string text = StripNoise(source);
    std::string statement;  // the text since the last ';', '{', '}' or label at this scope
    int line = 1;
    int statementLine = 1;

    auto inClass = [&] { return !scopes.empty() && scopes.back().isClass; };
    auto endStatement = [&] {
        if (inClass() && scopes.back().isPublic && !std::regex_search(statement, kNotAField)) {
            std::string declarator = statement;
            // Cut the initializer: the first '=' outside brackets.
            int depth = 0;
            for (size_t k = 0; k < declarator.size(); ++k) {
                char d = declarator[k];
                if (d == '(' || d == '<' || d == '[') ++depth;
                if (d == ')' || d == '>' || d == ']') --depth;
                if (d == '=' && depth == 0) {
                    declarator.resize(k);
                    break;
                }
            }
            std::smatch m;
            if (std::regex_search(declarator, m, kFieldName)) found.push_back({statementLine, m[2]});
        }
        statement.clear();
    };

    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') ++line;
        if (statement.find_first_not_of(" \t\n") == std::string::npos) statementLine = line;
        if (c == '{') {
            std::string head = WithoutTemplateHeads(statement);
            bool isClass = std::regex_search(head, kClassHead) && !std::regex_search(head, kEnumHead);
            bool isStruct = isClass && head.find("class") == std::string::npos;
            scopes.push_back({isClass, isStruct});
            // A class keeps its own statement; anything else (a body, an initializer) is skipped.
            if (isClass) {
                statement.clear();
            } else {
                // Skip to the matching brace; the statement around an initializer continues after it.
                int depth = 1;
                size_t j = i + 1;
                for (; j < text.size() && depth > 0; ++j) {
                    if (text[j] == '{') ++depth;
                    if (text[j] == '}') --depth;
                    if (text[j] == '\n') ++line;
                }
                // ...except where a body holds a class of its own: scanned as its own text.
                std::string_view body(text.data() + i + 1, j - i - 2);
                if (body.find("class") != std::string_view::npos ||
                    body.find("struct") != std::string_view::npos) {
                    int bodyLine = line - static_cast<int>(std::count(body.begin(), body.end(), '\n'));
                    for (Found f : PublicTrailingUnderscoreFields(body))
                        found.push_back({bodyLine + f.line - 1, f.name});
                }
                scopes.pop_back();
                i = j - 1;
                size_t next = text.find_first_not_of(" \t\n", j);
                bool initializer = next != std::string::npos && (text[next] == ';' || text[next] == ',');
                if (!initializer) statement.clear();
            }
            continue;
        }
        if (c == '}') {
            endStatement();
            if (!scopes.empty()) scopes.pop_back();
            continue;
        }
        if (c == ';') {
            endStatement();
            continue;
        }
        statement += c;
        std::smatch m;
        if (inClass() && c == ':' && std::regex_search(statement, m, kLabel) &&
            m.position(0) + m.length(0) == static_cast<long>(statement.size())) {
            scopes.back().isPublic = m[2] == "public";
            statement.clear();
        } else if (inClass() && c == ')' && std::regex_search(statement, kComponentMacro)) {
            // The component macro declares its methods and leaves the class in its private part.
            scopes.back().isPublic = false;
            statement.clear();
        }
    }
    return found;
}

TEST(PublicFields, ScannerFindsOnlyPublicTrailingUnderscoreFields) {
    const struct {
        const char* source;
        std::vector<std::string> expected;
    } cases[] = {
        {"class A { public: int a_; int b; };", {"a_"}},       // public field
        {"class A { int a_; public: int A_() const; };", {}},  // class defaults to private; a method
        {"struct S { int a_ = 1; Foo b_{1, 2}; int c; };", {"a_", "b_"}},  // struct defaults to public
        {"class A { public: int a() const { return a_; } private: int a_; };",
         {}},                                                                   // accessor and private field
        {"class A { STEPLOG_COMPONENT(A) int a_; public: int b_; };", {"b_"}},  // the macro leaves it private
        {"class A { public: struct In { int x_; }; private: int y_; };", {"x_"}},  // nested struct
        {"class A { public: enum class E { A_, B_ }; E e; };", {}},  // enumerators are not fields
        {"template <class T> class A { public: std::map<int, T> m_; };", {"m_"}},  // template class
        {"template <class T> void F() { int a_ = 0; }", {}},                       // a local, not a field
        {"class A { public: template <class T> T& Add() { return t_; } int n; };", {}},  // a member template
        {"class A : public B { public: std::function<void()> f_; };",
         {"f_"}},  // a base clause, a function type
        {"class A { public: int a_[4]; static constexpr int N = 2; };", {"a_"}},  // an array
        {"class A { public: // x_;\n const char* s = \"y_;\"; };", {}},           // comments and strings
        {"class A { public: using T_ = int; friend class B_; };", {}},            // aliases and friends
        {"void F() { struct L { int z_; }; }", {"z_"}},                           // a class inside a body
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const Found& f : PublicTrailingUnderscoreFields(c.source)) names.push_back(f.name);
        EXPECT_EQ(names, c.expected) << c.source;
    }
}

TEST(PublicFields, ScannerNamesTheLine) {
    auto found = PublicTrailingUnderscoreFields("class A {\npublic:\n    // note\n    int a_;\n};\n");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 4);
}

TEST(PublicFields, NoneInTheTree) {
    namespace fs = std::filesystem;
    const fs::path root = STEPLOG_SOURCE_DIR;
    std::vector<std::string> offenders;
    size_t scanned = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        std::string name = path.filename().string();
        if (it->is_directory()) {
            // Build trees, hidden folders and fixtures are not the program's code.
            if (name.starts_with(".") || name.starts_with("build") || name == "data" ||
                name == "node_modules")
                it.disable_recursion_pending();
            continue;
        }
        std::string ext = path.extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ++scanned;
        for (const Found& f : PublicTrailingUnderscoreFields(text.str()))
            offenders.push_back(fs::relative(path, root).string() + ":" + std::to_string(f.line) + ": " +
                                f.name);
    }
    EXPECT_GT(scanned, 100u) << "the source tree was not found at " << root;
    std::string list;
    for (const std::string& o : offenders) list += "\n  " + o;
    EXPECT_TRUE(offenders.empty()) << "public fields named as private state (give them accessors):" << list;
}

}  // namespace
