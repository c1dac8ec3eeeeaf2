/*
 * Checks date values kept as a double that counts days from 30 December 1899, with the time of day
 * as the fraction. The tests set dates from fields and from a SYSTEMTIME, then read back the
 * number, the status and the formatted text. An invalid status makes every format tried here an
 * empty string.
 */
#include "framework/DateTime.h"

#include <gtest/gtest.h>

TEST(COleDateTime, DayCountFromTheEpoch) {
    COleDateTime dt;
    ASSERT_TRUE(dt.SetDate(1899, 12, 30));
    EXPECT_DOUBLE_EQ(0.0, dt.m_dt);
    ASSERT_TRUE(dt.SetDateTime(2000, 1, 1, 12, 0, 0));
    EXPECT_DOUBLE_EQ(36526.5, dt.m_dt);
    ASSERT_TRUE(dt.SetDateTime(1899, 12, 29, 6, 0, 0));
    // Before the epoch the fraction still counts away from zero: the 29th is -1 and six hours add
    // a quarter, giving -1.25 and not -0.75.
    EXPECT_DOUBLE_EQ(-1.25, dt.m_dt);
}

TEST(COleDateTime, InvalidFieldsGiveInvalidStatus) {
    COleDateTime dt;
    // 2023 is not a leap year, so 29 February is refused; the same day in 2024 passes and makes
    // the object valid again.
    EXPECT_FALSE(dt.SetDate(2023, 2, 29));
    EXPECT_EQ(COleDateTime::invalid, dt.GetStatus());
    EXPECT_STREQ("", dt.Format("%Y"));
    EXPECT_TRUE(dt.SetDate(2024, 2, 29));
    EXPECT_EQ(COleDateTime::valid, dt.GetStatus());
}

TEST(COleDateTime, RoundTripsThroughSystemTimeAndFormats) {
    SYSTEMTIME st{};
    st.wYear = 2027;
    st.wMonth = 1;
    st.wDay = 1;
    st.wHour = 9;
    st.wMinute = 41;
    st.wSecond = 59;
    // Must not round second 59 up into the next minute, 09:42:00.
    st.wMilliseconds = 900;
    COleDateTime dt(st);
    SYSTEMTIME back;
    ASSERT_TRUE(dt.GetAsSystemTime(back));
    EXPECT_EQ(2027, back.wYear);
    EXPECT_EQ(59, back.wSecond);
    // st.wDayOfWeek was left at 0, so the 5 has to be worked out from the date.
    EXPECT_EQ(5, back.wDayOfWeek);  // a Friday
    EXPECT_STREQ("2027-01-01 09:41:59 Fri", dt.Format("%Y-%m-%d %H:%M:%S %a"));
}

TEST(COleDateTime, SystemConversionGivesTheDateAndTimeOrNothingWhenInvalid) {
    COleDateTime dt;
    ASSERT_TRUE(dt.SetDateTime(2027, 1, 1, 9, 41, 59));
    CString text = dt.Format();
    // Searching for pieces keeps the test independent of the order of the date's parts and of how
    // the hour is written.
    EXPECT_NE(-1, text.Find("2027")) << text.GetString();
    EXPECT_NE(-1, text.Find("41:59")) << text.GetString();
    // Midnight: the conversion leaves the time out.
    ASSERT_TRUE(dt.SetDate(2027, 1, 1));
    EXPECT_EQ(-1, dt.Format().Find(':')) << dt.Format().GetString();
    // m_dt still holds a good date, so the empty text can come from the status alone.
    dt.m_status = COleDateTime::invalid;
    EXPECT_STREQ("", dt.Format());
}
