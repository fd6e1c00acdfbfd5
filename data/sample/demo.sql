-- Placeholder content: the 20 questions of the demo exam.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
INSERT INTO exam11 (ID, question, answer1, answer2, answer3, answer4,
                    correctanswer1, correctanswer2, correctanswer3, correctanswer4, explanation, diagram1)
SELECT i, 'Demo sample question ' || i || '. Which answer is correct?',
       'Answer A', 'Answer B', 'Answer C', 'Answer D',
       i % 4 = 1, i % 4 = 2, i % 4 = 3, i % 4 = 0,
       'Explanation of sample question ' || i || '.', NULL
FROM n;
INSERT INTO exam1 (ID, question, answer1, answer2, answer3, answer4, explanation, diagram1)
    SELECT ID, question, answer1, answer2, answer3, answer4, explanation, diagram1 FROM exam11;
INSERT INTO "Test Information" VALUES ('QELN 719-308 Demo Exam', 'Norvexa', '2026',
    'Sample questions.', 'For practice only.', '20');
