"""The Advanced frame's My Favorite tab, language popup and FAQ popup, each looked at as it comes up: a link
added as a favourite in the tree map opens its page under My Favorite, whose form path starts there and whose
way back leads there; under the link's own tab the same page reads as the forms link it. The language button
hangs the list of languages under itself; the FAQ button shows its card while the pointer is on it.

Each step waits for the debug-log line that proves it, never for a fixed time."""
import re
import unittest

from test_board_features import (AWAY, SHOTS, near, pixel, press_until, settled_shot, setup_pointer_away,
                                 tree_map_shot)
from test_main_road import FORM_SHOWN, POPUP_UP, click_until, step

MY_FAVORITE_FORM, ADVANCED_FORM, NETWORK_FORM = 10003, 10010, 10104
# The Advanced tree's links in the tree map: CPU, Chipset, Storage, USB, then Network Configuration.
TO_NETWORK = 4
# From My Favorite to Advanced along the tabs: Main, Overclocking, Advanced.
TABS_TO_ADVANCED = (10004, 10009, ADVANCED_FORM)
FORM_PATH = "Setup: form path of form {}: "
FORM_PATH_NOW = "Setup: form path of form {} now: "

# The frame's language button in the header's tool row, and the list that hangs 3 pixels under it: a spot on
# its first line.
FRAME_LANGUAGE_BUTTON = (298, 56)
LANGUAGE_LIST_SPOT = (220, 80)
BESIDE_THE_LIST = (300, 660)
# Inside where a tooltip would hang under the pointer parked away (32 pixels below it).
UNDER_THE_POINTER = (705, 728)
# The frame's "Search on FAQ" button at the bottom bar's right end; a spot on the card of its popup, left of
# its emblem, over the help line's dark ground.
FRAME_FAQ_BUTTON = (924, 721)
FAQ_CARD_SPOT = (704, 700)
FAQ_CARD_GREY = (0xC3, 0xC4, 0xC6)


class MyFavoriteWalk(unittest.TestCase):
    def test_a_favourite_link_walks_in_under_my_favorite_and_back_out_to_it(self):
        with setup_pointer_away() as m:
            press_until(m, "f3", "Setup: tree map shown with ")
            before = int(re.search(r"tree map shown with \d+ tabs, (\d+) favourites", m.log()).group(1))
            # The Advanced tab's tree, and in it the Network Configuration link: Enter adds it.
            m.keys("left", "down", "down", gap=0.3)
            m.wait_log(f"Setup: tree map tab {ADVANCED_FORM} shows ")
            m.keys("right", *(["down"] * TO_NETWORK), gap=0.3)
            tree_map_shot(m, "frame_favourite_link_chosen.png")
            m.keys("ret")
            self.assertEqual(m.wait_log("Setup: favourite added, "), f"{before + 1} in the list")
            m.keys("esc")
            m.wait_log("Setup: tree map left")
            # My Favorite, left of Main: the link is its last row.
            step(m, "left", FORM_SHOWN.format(MY_FAVORITE_FORM))
            m.wait_log("Setup: page slide over")
            tab = settled_shot(m, "frame_my_favorite_tab.png")
            m.keys(*(["down"] * before), gap=0.3)
            # The path is written as the page is built, before it is shown.
            self.assertEqual(step(m, "ret", FORM_PATH.format(NETWORK_FORM)), "My Favorite\\Network Configuration")
            m.wait_log(FORM_SHOWN.format(NETWORK_FORM))
            walked_in = settled_shot(m, "frame_my_favorite_walked_in.png", unlike=tab)
            # Esc goes back to My Favorite, not to the link's own parent (Advanced).
            step(m, "esc", FORM_SHOWN.format(MY_FAVORITE_FORM))
            self.assertNotIn(FORM_SHOWN.format(ADVANCED_FORM), m.log().rsplit(FORM_SHOWN.format(NETWORK_FORM), 1)[1])
            settled_shot(m, "frame_my_favorite_walked_out.png", unlike=walked_in)
            # Under Advanced's own tab the same page's path starts at Advanced.
            for form in TABS_TO_ADVANCED:
                step(m, "right", FORM_SHOWN.format(form))
            m.wait_log("Setup: page slide over")
            m.keys(*(["down"] * TO_NETWORK), gap=0.3)
            m.wait_log(f"Setup: focus on row {TO_NETWORK} of form {ADVANCED_FORM}")
            advanced = settled_shot(m, "frame_advanced_network_focused.png", unlike=walked_in)
            # The page is the one kept from the walk: its path is written again as it is shown.
            self.assertEqual(step(m, "ret", FORM_PATH_NOW.format(NETWORK_FORM)), "Advanced\\Network Configuration")
            m.wait_log(FORM_SHOWN.format(NETWORK_FORM))
            settled_shot(m, "frame_network_under_advanced.png", unlike=advanced)
            step(m, "esc", FORM_SHOWN.format(ADVANCED_FORM))


class FrameLanguagePopup(unittest.TestCase):
    def test_the_language_list_hangs_under_its_button_and_turns_the_frame(self):
        with setup_pointer_away() as m:
            m.wait_log(FORM_SHOWN.format(10004))
            frame = settled_shot(m, "frame_before_languages.png")
            click_until(m, FRAME_LANGUAGE_BUTTON, "Setup: language popup shown with ")
            m.wait_log(POPUP_UP)
            m.move(*AWAY)
            shot = settled_shot(m, "frame_language_popup.png", unlike=frame)
            self.assertNotEqual(pixel(shot, LANGUAGE_LIST_SPOT), pixel(frame, LANGUAGE_LIST_SPOT))
            # Nothing dims the screen beside it.
            self.assertEqual(pixel(shot, BESIDE_THE_LIST), pixel(frame, BESIDE_THE_LIST))
            m.keys("down", "ret", gap=0.5)
            self.assertTrue(m.wait_log("Setup: language ").startswith("fr"))
            french = settled_shot(m, "frame_in_french.png", unlike=shot)
            # No tooltip of the button hangs at the pointer, away from it.
            self.assertFalse(near(pixel(french, UNDER_THE_POINTER), (0xFF, 0xFF, 0xFF)), pixel(french, UNDER_THE_POINTER))


class FrameFaqPopup(unittest.TestCase):
    def test_the_faq_card_shows_under_the_pointer_and_goes_with_it(self):
        with setup_pointer_away() as m:
            m.wait_log(FORM_SHOWN.format(10004))
            frame = settled_shot(m, "frame_before_faq.png")
            m.move(*FRAME_FAQ_BUTTON)
            m.wait_log("Setup: frame FAQ shown")
            card = settled_shot(m, "frame_faq_popup.png", unlike=frame)
            # Half-clear white over the dark ground: a light grey.
            self.assertTrue(near(pixel(card, FAQ_CARD_SPOT), FAQ_CARD_GREY, slack=10), pixel(card, FAQ_CARD_SPOT))
            m.move(*AWAY)
            m.wait_log("Setup: frame FAQ hidden")
            gone = settled_shot(m, "frame_faq_gone.png", unlike=card)
            self.assertEqual(pixel(gone, FAQ_CARD_SPOT), pixel(frame, FAQ_CARD_SPOT))
