#pragma once
// Letter spacing of a widget's text by language: 1 pixel for Simplified
// Chinese, `spacing` for English, and for the other languages the font is
// left as it is (so a spacing set earlier stays).

class QWidget;

void applyLetterSpacing(QWidget *widget, int spacing);
