#pragma once
// What the granulator editor tests share: the columns of sliders, each under its caption.
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/forms/Controls.h"
#include "platform/forms/Labels.h"

namespace grantest {

struct Column {
    TControl* slider;
    TLabel* label;
    const char* caption;
    int left, width;
};

// Every column 111 pixels high at its left and width, its caption above it at the same left.
inline void ExpectColumns(std::initializer_list<Column> columns) {
    for (const Column& c : columns) {
        EXPECT_EQ(c.label->Caption(), c.caption);
        EXPECT_EQ(c.slider->Left(), c.left) << c.caption;
        EXPECT_EQ(c.slider->Width(), c.width) << c.caption;
        EXPECT_EQ(c.slider->Height(), 111) << c.caption;
        EXPECT_EQ(c.label->Left(), c.left) << c.caption;
        EXPECT_EQ(c.label->Top(), c.slider->Top() - 14) << c.caption;
    }
}

}  // namespace grantest
