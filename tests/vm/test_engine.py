"""The setup engine over the stock firmware's forms: with a network card every driver publishes its form set.
The first boot (no full password record yet) parses them all with the board's, evaluates every condition, sends
the first callbacks and writes the password record at its full 81 bytes; the next boot finds it and parses
nothing before it boots."""
import re
import unittest

from harness import Machine

PASSWORDS = ("OrlZulSetup", "c811fa38-42c8-4579-a9bb-60e94eddfb34")
STOCK_FORM_SETS = 14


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
            m.reset()
            m.wait_log("SetupCore: started")
            m.wait_log("bootapp: started as ")
            self.assertEqual(m.log().count("SetupCore: parsed "), 1)
            self.assertNotIn("SetupCore: saving", m.log())


if __name__ == "__main__":
    unittest.main()
