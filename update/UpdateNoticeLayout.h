// The look of the update notice.
#pragma once

#include "common/Language.h"
#include "resources/Texts.h"
#include "update/UpdateNotice.h"

inline TFormDescription UpdateNoticeDescription(UpdateNotice& f) {
    using K = TControlKind;
    return {
        .className = UpdateNoticeClass,
        .caption = L"Brisvane",
        .clientWidth = 558,
        .clientHeight = 225,
        .color = clWhite,
        .position = TPosition::OwnerFormCenter,
        .controls = {
            {.name = L"noticeLabel", .kind = K::Label, .control = &f.noticeLabel, .bounds = {24, 32},
             .text = NoticeText(L"1.0.0.0"), .font = {.bold = true}},
            {.name = L"questionLabel", .kind = K::Label, .control = &f.questionLabel, .bounds = {24, 58},
             .text = Text(IDS_UPDATE_QUESTION)},
            {.name = L"adviceLabel", .kind = K::Label, .control = &f.adviceLabel, .bounds = {24, 84},
             .text = Text(IDS_UPDATE_ADVICE),
             .font = {.color = RGB(210, 105, 0)}},
            {.name = L"bottomPanel", .kind = K::Panel, .control = &f.bottomPanel, .bounds = {0, 0, 0, 65},
             .align = TAlign::Bottom, .color = RGB(239, 239, 239)},
            {.name = L"bottomBevel", .kind = K::Bevel, .control = &f.bottomBevel, .bounds = {0, 0, 0, 2},
             .align = TAlign::Bottom},
            {.name = L"yesButton", .kind = K::Button, .control = &f.yesButton, .parent = &f.bottomPanel,
             .bounds = {24, 20, 105, 25}, .text = Text(IDS_UPDATE_YES), .tabOrder = 0,
             .onClick = Event(&UpdateNotice::OnYesClick)},
            {.name = L"noButton", .kind = K::Button, .control = &f.noButton, .parent = &f.bottomPanel,
             .bounds = {135, 20, 105, 25}, .text = Text(IDS_UPDATE_NO), .tabOrder = 1,
             .onClick = Event(&UpdateNotice::OnNoClick)},
        },
    };
}
