#include "hostdb/OracleFunctions.h"

#include "hostdb/SessionState.h"
#include "platform/OleDate.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace korvo::hostdb {
namespace {

// Friday 15/03/2024 13:45:30.750 on the session clock.
const double kNow = OleDate::fromDate(QDate(2024, 3, 15)) + (13 * 3600 + 45 * 60 + 30.75) / 86400.0;

struct Case {
    const char* expression;
    const char* expected;
};

class OracleFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
        db_.reset(raw);
        session_.clock = [] { return kNow; };
        OracleFunctions::registerAll(db_.get(), &session_);
    }

    // The first column of "SELECT <expression>" as text; "<null>" for Null; the error message
    // when the statement fails.
    std::string eval(const std::string& expression, const char* from = "") {
        const std::string sql = "SELECT " + expression + from;
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
            return std::string("prepare: ") + sqlite3_errmsg(db_.get());
        }
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, &sqlite3_finalize);
        if (sqlite3_step(stmt.get()) != SQLITE_ROW) {
            return sqlite3_errmsg(db_.get());
        }
        if (sqlite3_column_type(stmt.get(), 0) == SQLITE_NULL) {
            return "<null>";
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt.get(), 0)));
    }

    int typeOf(const std::string& expression) {
        return std::stoi(eval("typeof(" + expression + ") = 'integer'"));
    }

    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_.get());
    }

    void expectAll(std::initializer_list<Case> cases, const char* from = "") {
        for (const Case& c : cases) {
            EXPECT_EQ(eval(c.expression, from), c.expected) << c.expression;
        }
    }

    // Date expressions are compared through a fixed rendering.
    void expectDates(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            const std::string shown =
                "to_char(" + std::string(c.expression) + ",'DD/MM/YYYY HH24:MI:SS')";
            EXPECT_EQ(eval(shown), c.expected) << c.expression;
        }
    }

    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_{nullptr, &sqlite3_close};
    SessionState session_;
};

TEST_F(OracleFunctionsTest, NumberFormatModels) {
    expectAll({
        {"to_char(1234.5,'FM9G990D00')", "1.234,50"},
        {"to_char(1234.5,'9G990D00')", " 1.234,50"},
        {"to_char(5,'9G990D00')", "     5,00"},
        {"to_char(0.5,'9G990D00')", "     0,50"},
        {"to_char(1234567,'FM9G999G990')", "1.234.567"},
        {"to_char(123,'000000000')", " 000000123"},
        {"to_char(123,'FM000000000')", "000000123"},
        {"to_char(7,'FM000')", "007"},
        {"to_char(-42,'000')", "-042"},
        {"to_char(1234.5678,'9990.000')", " 1234.568"},
        {"to_char(0.25,'9990.000')", "    0.250"},
        {"to_char(1234.5,'FM9,990.00')", "1,234.50"},
        {"to_char(1.5,'FM9.99')", "1.5"},
        {"to_char(1,'FM9.99')", "1."},
        {"to_char(0.5,'FM99.99')", ".5"},
        {"to_char(0.25,'FM90.99')", "0.25"},
        {"to_char(-70,'FM90.99')", "-70."},
        {"to_char(1.5,'FM9.00')", "1.50"},
        {"to_char(5,'999MI')", "  5 "},
        {"to_char(-5,'999MI')", "  5-"},
        {"to_char(5,'S999')", "  +5"},
        {"to_char(-5,'999S')", "  5-"},
        {"to_char(-5,'999PR')", "  <5>"},
        {"to_char(-12,'$999')", " -$12"},
        {"to_char(12.34,'99V99')", " 1234"},
        {"to_char(1234.5,'9.99EEEE')", " 1.23E+03"},
        {"to_char(255,'XX')", " FF"},
        {"to_char(255,'FMxx')", "ff"},
        {"to_char(10,'0XX')", "00A"},
        {"to_char(1.5,'TM9')", "1,5"},
    });
}

TEST_F(OracleFunctionsTest, NumbersTooWideForTheModelShowHashes) {
    expectAll({
        {"to_char(12345,'9990.000')", "#########"},
        {"to_char(1000,'FM999')", "####"},
        {"to_char(999.996,'990.00')", "#######"}, // rounding adds the digit that overflows
        {"to_char(256,'XX')", "###"},
        {"to_char(-1,'XX')", "###"},
    });
}

TEST_F(OracleFunctionsTest, NlsArgumentOverridesTheSessionSeparators) {
    session_.decimalSeparator = QLatin1Char('.');
    session_.groupSeparator = QLatin1Char(',');
    expectAll({
        {"to_char(1.5)", "1.5"},
        {"to_char(1234.5,'FM9G990D00')", "1,234.50"},
        {"to_char(1234.5,'FM9G990D00','NLS_NUMERIC_CHARACTERS='',.''')", "1.234,50"},
        {"to_char(1234.5,'FM9G990D00','nls_numeric_characters = '',.''')", "1.234,50"},
        {"trim(to_char(12.5,'9990D000','NLS_NUMERIC_CHARACTERS='',.'''))", "12,500"},
        {"to_number('1.234,5','9G999D9','NLS_NUMERIC_CHARACTERS='',.''')", "1234.5"},
        {"to_number('1.5')", "1.5"},
        {"to_char(1,'9','NLS_NUMERIC_CHARACTERS=''x''')",
         "ORA-12702: invalid NLS parameter string used in SQL function"},
        {"to_char(1,'9','NLS_TERRITORY=BRAZIL')",
         "ORA-12702: invalid NLS parameter string used in SQL function"},
    });
}

TEST_F(OracleFunctionsTest, NumbersWithoutModelUseTheSessionDecimalCharacter) {
    expectAll({
        {"to_char(1.5)", "1,5"},
        {"to_char(0.5)", ",5"},
        {"to_char(-0.5)", "-,5"},
        {"to_char(0.1+0.2)", ",3"},
        {"to_char(1e20)", "100000000000000000000"},
        {"to_char(9007199254740993)", "9007199254740993"},
        {"to_char('texto')", "texto"},
        {"length(12.5)", "4"},
        {"rpad(12.5,6,'*')", "12,5**"},
    });
}

TEST_F(OracleFunctionsTest, RoundingIsDecimalWithHalvesAwayFromZero) {
    expectAll({
        {"round(2.675,2)", "2.68"},
        {"round(1.005,2)", "1.01"},
        {"round(0.285,2)", "0.29"},
        {"round(2.5)", "3"},
        {"round(-2.5)", "-3"},
        {"round(1.4999)", "1"},
        {"round(1250,-2)", "1300"},
        {"round(-1250,-2)", "-1300"},
        {"round(1.23456789012345,10)", "1.2345678901"},
        {"round('2,5')", "3"},
        {"round(2.5,null)", "<null>"},
        {"trunc(2.679,2)", "2.67"},
        {"trunc(-1.5)", "-1"},
        {"trunc(1299,-2)", "1200"},
        {"to_char(2.675,'FM0D00')", "2,68"},
        {"to_char(-2.5,'FM0')", "-3"},
        {"to_char(0.125,'FM0D00')", "0,13"},
    });
    // Whole results are integers, as Oracle shows them without a fraction.
    EXPECT_EQ(typeOf("round(2.5)"), 1);
    EXPECT_EQ(typeOf("round(2.25,1)"), 0);
}

TEST_F(OracleFunctionsTest, ToNumber) {
    expectAll({
        {"to_number('1,5')", "1.5"},
        {"to_number(' -12 ')", "-12"},
        {"to_number('1,5e3')", "1500"},
        {"to_number('')", "<null>"},
        {"to_number(7)", "7"},
        {"to_number('1.234,56','9G999D99')", "1234.56"},
        {"to_number('1,234','9,999')", "1234"},
        {"to_number('<5>','9PR')", "-5"},
        {"to_number('5-','9MI')", "-5"},
        {"to_number('FF','XX')", "255"},
        {"to_number('1.5')", "ORA-01722: invalid number"},
        {"to_number('12a')", "ORA-01722: invalid number"},
        {"to_number('12345','999')", "ORA-01722: invalid number"},
        {"to_number('1,234','9D99')", "ORA-01722: invalid number"},
        {"to_number('1','DD')", "ORA-01481: invalid number format model"},
        {"to_char(1,'L999')", "ORA-01481: invalid number format model"},
        {"to_char(1,'99D9D9')", "ORA-01481: invalid number format model"},
    });
}

TEST_F(OracleFunctionsTest, DateFormatModels) {
    // Tuesday 05/03/2024 13:07:09
    const std::string d = "to_date('05/03/2024 13:07:09','DD/MM/YYYY HH24:MI:SS')";
    const Case cases[] = {
        {"DD/MM/YYYY HH24:MI:SS", "05/03/2024 13:07:09"},
        {"DDMMYY", "050324"},
        {"DD/MM/YY", "05/03/24"},
        {"HH:MI AM", "01:07 PM"},
        {"hh12:mi a.m.", "01:07 p.m."},
        {"FMDD/MM/YYYY", "5/3/2024"},
        {"FMDD/FMMM/YYYY", "5/03/2024"},
        {"D", "3"},
        {"DDD", "065"},
        {"J", "2460375"},
        {"SSSSS", "47229"},
        {"Q", "1"},
        {"IW", "10"},
        {"CC", "21"},
        {"Y", "4"},
        {"RM", "III "},
        {"MON", "MAR"},
        {"Month", "Março    "},
        {"FMMonth", "Março"},
        {"DY", "TER"},
        {"Day", "Terça-feira  "},
        {"fmday", "terça-feira"},
        {"YYYY-MM-DD\"T\"HH24:MI", "2024-03-05T13:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval("to_char(" + d + ",'" + c.expression + "')"), c.expected) << c.expression;
    }
    EXPECT_EQ(eval("to_char(" + d + ",'FMDay, DD Month YYYY','NLS_DATE_LANGUAGE=AMERICAN')"),
              "Tuesday, 5 March 2024");
    EXPECT_EQ(eval("to_char(" + d + ",'DD/XX')"), "ORA-01821: date format not recognized");
}

// One statement over several rows and runs: a literal model, a model bound anew on each run,
// and a model that changes from row to row all format each row with its own model.
TEST_F(OracleFunctionsTest, EachRowIsFormattedWithItsOwnDateModel) {
    exec("CREATE TABLE t (n INTEGER, d REAL, m TEXT)");
    const double day = OleDate::fromDate(QDate(2024, 3, 5));
    const std::string insert = "INSERT INTO t VALUES (1, " + std::to_string(day + 0.25) +
                               ", 'DD/MM'), (2, " + std::to_string(day + 0.5) +
                               ", 'HH24:MI'), (3, " + std::to_string(day + 1.75) + ", 'DD/XX')";
    exec(insert.c_str());
    const auto column = [this](const char* sql, int rows) {
        sqlite3_stmt* raw = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr), SQLITE_OK);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, &sqlite3_finalize);
        std::string out;
        for (int i = 0; i < rows && sqlite3_step(stmt.get()) == SQLITE_ROW; ++i)
            out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0))) +
                   ";";
        return out;
    };
    EXPECT_EQ(column("SELECT to_char(d, 'HH24:MI') FROM t ORDER BY n", 3), "06:00;12:00;18:00;");
    EXPECT_EQ(column("SELECT to_char(d, m) FROM t WHERE n < 3 ORDER BY n", 2), "05/03;12:00;");
    EXPECT_EQ(column("SELECT to_char(d, m) FROM t WHERE n = 3", 1), "");
    EXPECT_EQ(std::string(sqlite3_errmsg(db_.get())), "ORA-01821: date format not recognized");
    sqlite3_stmt* raw = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db_.get(), "SELECT to_char(d, ?) FROM t WHERE n = 2", -1, &raw, nullptr),
        SQLITE_OK);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> bound(raw, &sqlite3_finalize);
    for (const Case& c : {Case{"DD", "05"}, Case{"MI", "00"}, Case{"YYYY", "2024"}}) {
        sqlite3_reset(bound.get());
        sqlite3_bind_text(bound.get(), 1, c.expression, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(bound.get()), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(bound.get(), 0)),
                     c.expected);
    }
}

TEST_F(OracleFunctionsTest, ToDate) {
    expectDates({
        {"to_date('5/3/2024')", "05/03/2024 00:00:00"},
        {"to_date('15-03-2024 10:11','DD/MM/YYYY HH24:MI')", "15/03/2024 10:11:00"},
        {"to_date('15/03/2024','DD/MM/YYYY HH24:MI:SS')", "15/03/2024 00:00:00"},
        {"to_date('20240131','YYYYMMDD')", "31/01/2024 00:00:00"},
        {"to_date(20240131,'YYYYMMDD')", "31/01/2024 00:00:00"},
        {"to_date('240131','YYMMDD')", "31/01/2024 00:00:00"},
        {"to_date('20','DD')", "20/03/2024 00:00:00"},
        {"to_date('01/01/49','DD/MM/RR')", "01/01/2049 00:00:00"},
        {"to_date('01/01/50','DD/MM/RR')", "01/01/1950 00:00:00"},
        {"to_date('01/01/2050','DD/MM/RR')", "01/01/2050 00:00:00"},
        {"to_date('05 março 2024','DD MONTH YYYY')", "05/03/2024 00:00:00"},
        {"to_date('05-MAR-2024','DD-MON-YYYY')", "05/03/2024 00:00:00"},
        {"to_date('05-Dec-2024','DD-MON-YYYY')", "05/12/2024 00:00:00"},
        {"to_date('1:05 PM','HH:MI AM')", "01/03/2024 13:05:00"},
        {"to_date('12:05 AM','HH:MI AM')", "01/03/2024 00:05:00"},
        // A date given where text is expected passes through the session's date format.
        {"to_date(to_date('15/03/2024 10:11','DD/MM/YYYY HH24:MI'))", "15/03/2024 00:00:00"},
    });
    expectAll({
        {"to_date('31/02/2024')", "ORA-01839: date not valid for month specified"},
        {"to_date('15/13/2024')", "ORA-01843: not a valid month"},
        {"to_date('32/01/2024')",
         "ORA-01847: day of month must be between 1 and last day of month"},
        {"to_date('aa/03/2024')",
         "ORA-01858: a non-numeric character was found where a numeric was expected"},
        {"to_date('15/03/2024 24:00','DD/MM/YYYY HH24:MI')",
         "ORA-01850: hour must be between 0 and 23"},
        {"to_date('15/03/2024 10:60','DD/MM/YYYY HH24:MI')",
         "ORA-01851: minutes must be between 0 and 59"},
        {"to_date('15/03/2024x')",
         "ORA-01830: date format picture ends before converting entire input string"},
        {"to_date('05-XYZ-2024','DD-MON-YYYY')", "ORA-01843: not a valid month"},
        {"to_date('')", "<null>"},
    });
}

TEST_F(OracleFunctionsTest, TruncAndRoundOfDates) {
    // Saturday 17/08/2024 15:40:31
    const std::string d = "to_date('17/08/2024 15:40:31','DD/MM/YYYY HH24:MI:SS')";
    const Case cases[] = {
        {"trunc(#)", "17/08/2024 00:00:00"},        {"trunc(#,'DD')", "17/08/2024 00:00:00"},
        {"trunc(#,'MM')", "01/08/2024 00:00:00"},   {"trunc(#,'YYYY')", "01/01/2024 00:00:00"},
        {"trunc(#,'Q')", "01/07/2024 00:00:00"},    {"trunc(#,'HH24')", "17/08/2024 15:00:00"},
        {"trunc(#,'MI')", "17/08/2024 15:40:00"},   {"trunc(#,'D')", "11/08/2024 00:00:00"},
        {"trunc(#,'IW')", "12/08/2024 00:00:00"},   {"round(#,'DD')", "18/08/2024 00:00:00"},
        {"round(#,'MM')", "01/09/2024 00:00:00"},   {"round(#,'YYYY')", "01/01/2025 00:00:00"},
        {"round(#,'HH24')", "17/08/2024 16:00:00"}, {"round(#,'MI')", "17/08/2024 15:41:00"},
        {"round(#,'Q')", "01/10/2024 00:00:00"},
    };
    for (const Case& c : cases) {
        std::string expression = c.expression;
        expression.replace(expression.find('#'), 1, d);
        EXPECT_EQ(eval("to_char(" + expression + ",'DD/MM/YYYY HH24:MI:SS')"), c.expected)
            << c.expression;
    }
    EXPECT_EQ(eval("trunc(" + d + ",'XX')"), "ORA-01821: date format not recognized");
}

TEST_F(OracleFunctionsTest, DateArithmetic) {
    expectDates({
        {"add_months(to_date('31/01/2024'),1)", "29/02/2024 00:00:00"},
        {"add_months(to_date('29/02/2024'),12)", "28/02/2025 00:00:00"},
        {"add_months(to_date('28/02/2023'),1)", "31/03/2023 00:00:00"},
        {"add_months(to_date('15/03/2024 08:30','DD/MM/YYYY HH24:MI'),-3)", "15/12/2023 08:30:00"},
        {"last_day(to_date('10/02/2024 08:30','DD/MM/YYYY HH24:MI'))", "29/02/2024 08:30:00"},
        {"next_day(to_date('05/03/2024'),'SEXTA-FEIRA')", "08/03/2024 00:00:00"},
        {"next_day(to_date('05/03/2024'),'tuesday')", "12/03/2024 00:00:00"},
        {"next_day(to_date('05/03/2024'),'sáb')", "09/03/2024 00:00:00"},
    });
    expectAll({
        {"months_between(to_date('31/03/2024'),to_date('29/02/2024'))", "1"},
        {"months_between(to_date('15/03/2024'),to_date('15/01/2024'))", "2"},
        {"months_between(to_date('02/02/1995'),to_date('01/01/1995'))", "1.03225806451613"},
        {"next_day(to_date('05/03/2024'),'feriado')", "ORA-01846: not a valid day of the week"},
    });
}

TEST_F(OracleFunctionsTest, SysdateHasWholeSecondsAndUserIsTheSessionLogin) {
    session_.user = QStringLiteral("OPERADOR");
    expectAll({
        {"to_char(sysdate(),'DD/MM/YYYY HH24:MI:SS')", "15/03/2024 13:45:30"},
        {"sysdate() = to_date('15/03/2024 13:45:30','DD/MM/YYYY HH24:MI:SS')", "1"},
        {"trunc(sysdate()) = to_date('15/03/2024')", "1"},
        {"user()", "OPERADOR"},
    });
}

TEST_F(OracleFunctionsTest, Substr) {
    expectAll({
        {"substr('abcdef',0,2)", "ab"},
        {"substr('abcdef',1,2)", "ab"},
        {"substr('abcdef',-2)", "ef"},
        {"substr('abcdef',-3,2)", "de"},
        {"substr('abcdef',3,100)", "cdef"},
        {"substr('abcdef',2.9,1.9)", "b"},
        {"substr('ação',2,2)", "çã"},
        {"substr('abcdef',7)", "<null>"},
        {"substr('abcdef',-7)", "<null>"},
        {"substr('abcdef',2,0)", "<null>"},
        {"substr('abcdef',2,-1)", "<null>"},
        {"substr(null,1)", "<null>"},
    });
}

TEST_F(OracleFunctionsTest, Instr) {
    expectAll({
        {"instr('CORPORATE FLOOR','OR',3,2)", "14"},
        {"instr('CORPORATE FLOOR','OR',-3,2)", "2"},
        {"instr('abcabc','c',-1)", "6"},
        {"instr('aaa','aa',1,2)", "2"},
        {"instr('abc','d')", "0"},
        {"instr('abc','b',0)", "0"},
        {"instr('ação','ã')", "3"},
        {"instr('abc','')", "<null>"},
        {"instr('abc','b',1,0)", "ORA-01428: argument '0' is out of range"},
    });
}

TEST_F(OracleFunctionsTest, Padding) {
    expectAll({
        {"rpad('abc',5)", "abc  "},
        {"rpad('abcdef',3)", "abc"},
        {"lpad('abcdef',3)", "abc"},
        {"lpad('7',3,'0')", "007"},
        {"rpad('x',5,'ab')", "xabab"},
        {"lpad('x',4,'ab')", "abax"},
        {"rpad('ação',5,'*')", "ação*"},
        {"rpad('abc',2.9)", "ab"},
        {"rpad('abc',0)", "<null>"},
        {"rpad('abc',-1)", "<null>"},
        {"rpad('',3)", "<null>"},
        {"rpad('abc',3,null)", "<null>"},
        // characters outside the basic plane count as one
        {"lpad('\U0001F404',3,'x')", "xx\U0001F404"},
        {"rpad('a',3,'\U0001F404')", "a\U0001F404\U0001F404"},
        {"lpad('\U0001F404\U0001F404b',2)", "\U0001F404\U0001F404"},
        {"lpad(42,5,0)", "00042"},
        {"lpad(-4.5,6,'*')", "**-4,5"},
    });
}

TEST_F(OracleFunctionsTest, CharacterFunctions) {
    expectAll({
        {"upper('ação')", "AÇÃO"},
        {"lower('ÁGUA Fria')", "água fria"},
        {"initcap('carne BOVINA-moída')", "Carne Bovina-Moída"},
        {"length('ação')", "4"},
        {"length('')", "<null>"},
        {"trim('  a b  ')", "a b"},
        {"trim('   ')", "<null>"},
        {"length(trim(char(9)||'a '))", "2"}, // a tab is not a blank to Oracle
        {"ltrim('xxyxa','xy')", "a"},
        {"rtrim('a1212','12')", "a"},
        {"replace('a-b-c','-')", "abc"},
        {"replace('a-b-c','-',null)", "abc"},
        {"replace('a-b','-','+')", "a+b"},
        {"replace('abc',null,'x')", "abc"},
        {"replace('aa','a')", "<null>"},
        {"concat('a',null)", "a"},
        {"concat(null,'')", "<null>"},
        {"ascii('A')", "65"},
        {"ascii('€')", "128"},
        {"chr(128)", "€"},
        {"chr(65)||chr(321)", "AA"},
        {"ascii(chr(0))", "0"},
    });
}

TEST_F(OracleFunctionsTest, NullsAndDecode) {
    expectAll({
        {"nvl(null,'x')", "x"},
        {"nvl('','x')", "x"},
        {"nvl(0,5)", "0"},
        {"nvl('a',null)", "a"},
        {"nvl2(null,'a','b')", "b"},
        {"nvl2('z','a','b')", "a"},
        {"decode(null,null,'nulo','outro')", "nulo"},
        {"decode('',null,'nulo','outro')", "nulo"},
        {"decode(1,null,'nulo','outro')", "outro"},
        {"decode(1,1,'um',2,'dois','outro')", "um"},
        {"decode(3,1,'um',2,'dois','outro')", "outro"},
        {"decode(3,1,'um',2,'dois')", "<null>"},
        {"decode('1',1,'um')", "um"},
        {"decode(0.1+0.2,0.3,'igual','diferente')", "igual"},
        {"decode('A','a','minúscula','maiúscula')", "maiúscula"},
        {"decode('M','A','Automática','M','Manual')", "Manual"},
        {"decode(2,1,'um',2,2.5)", "2,5"},
        {"decode(2,1,10,2,'2,5')", "2.5"},
        {"decode(1,1)", "ORA-00938: not enough arguments for function"},
        {"decode('x',1,'um')", "ORA-01722: invalid number"},
    });
}

TEST_F(OracleFunctionsTest, GreatestAndLeastCompareAsTheFirstArgument) {
    expectAll({
        {"greatest(2,10,3)", "10"},
        {"greatest('2','10','3')", "3"},
        {"least(2,'10',3)", "2"},
        {"least(1.5,'1,2')", "1.2"},
        {"greatest(1,null,3)", "<null>"},
        {"least('b','')", "<null>"},
        {"greatest(1,'x')", "ORA-01722: invalid number"},
    });
}

TEST_F(OracleFunctionsTest, Arithmetic) {
    expectAll({
        {"mod(11,4)", "3"},
        {"mod(-11,4)", "-3"},
        {"mod(11,-4)", "3"},
        {"mod(11,0)", "11"},
        {"mod(5.5,2)", "1.5"},
        {"mod(0.3,0.1)", "0"},
        {"floor(-1.5)", "-2"},
        {"floor(2)", "2"},
        {"ceil(1.2)", "2"},
        {"ceil(-1.2)", "-1"},
        {"abs(-3)", "3"},
        {"abs(-2.5)", "2.5"},
        {"sign(-0.1)", "-1"},
        {"sign(0)", "0"},
        {"abs('x')", "ORA-01722: invalid number"},
        {"round('2.5')", "ORA-01722: invalid number"},
    });
}

// The select-list expressions that label layouts build over their data statement.
TEST_F(OracleFunctionsTest, LayoutFieldExpressions) {
    exec("CREATE TABLE dados(\"PESO\" NUMBER, \"DATA\" DATE, \"LOTE\" VARCHAR2(10))");
    exec("INSERT INTO dados VALUES(12.3456, to_date('15/03/2024'), 'L1')");
    const char* from = " FROM dados";
    expectAll(
        {
            {"RPAD(TRIM(TO_CHAR(\"PESO\", '9990D000', 'NLS_NUMERIC_CHARACTERS='',.''')), 10) "
             "|| '|'",
             "12,346    |"},
            {"TRIM( TO_CHAR(\"PESO\", 'FM000000', 'NLS_NUMERIC_CHARACTERS='',.'''))", "000012"},
            {"RPAD(TO_CHAR(\"DATA\" , 'DD/MM/YY'), 10) || '|'", "15/03/24  |"},
            {"TRIM(TO_CHAR(\"DATA\" , 'DDMMYYYY'))", "15032024"},
            {"RPAD(\"LOTE\", 4) || '|'", "L1  |"},
            {"RPAD('^XA', 5) || '|'", "^XA  |"},
        },
        from);
}

} // namespace
} // namespace korvo::hostdb
