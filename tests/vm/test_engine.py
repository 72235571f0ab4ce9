"""The setup engine over the stock firmware's forms: with a network card every driver publishes its form set.
The first boot (no full password record yet) parses them all with the board's, evaluates every condition, sends
the first callbacks and writes the password record at its full 81 bytes; the next boot finds it and parses
nothing before it boots."""
import re
import unittest

from harness import Machine
from test_main_road import FORM_SHOWN, POPUP_UP, SESSION_UP, START_FORM, enter_setup, press_until, step

PASSWORDS = ("OrlZulSetup", "c811fa38-42c8-4579-a9bb-60e94eddfb34")
STOCK_FORM_SETS = 14

# The network stack's IPv6 form (its form 1), linked as the last row of the board's Network Configuration
# page. Below its read-only lines: Interface ID (the first row that takes the focus), DAD Transmit Count and
# Policy (automatic, manual). Its store is no NVRAM variable of ours: the engine reads it through the
# driver's ExtractConfig and writes it through its RouteConfig.
IPV6_FORM, IPV6_POLICY = 1, 2
IPV6_STORE = "IP6_CONFIG_IFR_NVDATA"
ADVANCED_FORM, NETWORK_FORM = 10010, 10104


class Engine(unittest.TestCase):
    def test_first_boot_parses_every_form_set_and_the_next_boot_does_not(self):
        with Machine(network=True, keep_on_shutdown=True) as m:
            m.wait_log("SetupCore: started")
            summary = m.wait_log("SetupCore: parsed ", timeout=180)
            found = re.match(r"(\d+) form sets, (\d+) questions, (\d+) conditions \((\d+) package lists", summary)
            self.assertTrue(found, summary)
            form_sets, questions, conditions, lists = (int(n) for n in found.groups())
            print(f"first boot: {form_sets} of {lists} form sets, {questions} questions, {conditions} conditions")
            self.assertGreaterEqual(lists, STOCK_FORM_SETS)
            # Every list is either taken or refused for its class, never for its bytes.
            refused = m.log().count(" not taken: Aborted")
            self.assertEqual(form_sets + refused, lists)
            self.assertGreater(questions, 200)
            self.assertGreater(conditions, 0)
            m.wait_log("board-forms: callback form-open ")
            m.wait_log("board-forms: callback retrieve ")
            m.wait_log("board-forms: callback form-close ")
            m.wait_log("bootapp: started as ")
            m.wait_exit()
            attributes, record = m.variables()[PASSWORDS]
            self.assertEqual(len(record), 81)
            self.assertEqual(attributes, 3)  # no runtime access: the operating system never reads it
            m.reset()
            m.wait_log("SetupCore: started")
            m.wait_log("bootapp: started as ")
            self.assertEqual(m.log().count("SetupCore: parsed "), 1)
            self.assertNotIn("SetupCore: saving", m.log())

    def test_a_value_of_the_network_stacks_form_is_written_through_its_config_access(self):
        with Machine(network=True) as m:
            enter_setup(m)
            step(m, "right", FORM_SHOWN.format(10009))
            step(m, "right", FORM_SHOWN.format(ADVANCED_FORM))
            m.keys("down", "down", "down", "down", gap=0.5)
            rows = int(step(m, "ret", FORM_SHOWN.format(NETWORK_FORM)).split()[0])
            for _ in range(rows - 1):
                m.keys("down", gap=0.4)
            step(m, "ret", FORM_SHOWN.format(IPV6_FORM))
            m.keys("down", "down", gap=0.5)  # to Policy
            m.keys("ret", "down", "ret", gap=0.5)  # manual
            self.assertEqual(m.wait_log("Setup: question "), f"{IPV6_POLICY} of form {IPV6_FORM} stored")
            m.screenshot()
            step(m, "f10", "Setup: save and reset lists ")
            m.wait_log(POPUP_UP)
            m.keys("ret")
            m.wait_log("loader: calling the post-to-boot flow")
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            # The save reads every store back after writing it and reports a value that storage does not
            # hold: the driver took the configuration string and gives the new value back.
            self.assertNotIn(f"SetupCore: saving {IPV6_STORE} failed", m.log())
            self.assertNotIn("values unstored", m.log())

    def test_the_version_line_is_filled_before_the_wait_and_shown_in_setup(self):
        with Machine() as m:
            m.wait_log("SetupCore: started")
            # The boot flow fills the own strings' version line in every language before it waits for keys;
            # the board has no version provider, so the built-in numbers stand in it.
            line = m.wait_log('Setup: version line "')
            self.assertRegex(line, r'^Version \d\.\d\d\.\d{4}\. Copyright \(C\) \d{4}"$')
            press_until(m, "delete", SESSION_UP)
            m.wait_log(FORM_SHOWN.format(START_FORM))
            # The session refreshes it once more on its way in; the frame shows it under the help pane.
            self.assertEqual(m.log().count('Setup: version line "'), 2)
            print(f"screen: {m.screenshot()}")


if __name__ == "__main__":
    unittest.main()
