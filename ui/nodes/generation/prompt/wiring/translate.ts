// The backend's translation of a prompt, read no further than a translation of it can run.

import { AnswerTooLargeError, apiRequest } from "@/backend";
import { translatedText, translationAnswerMaxBytes, translationMaxChars, translationTooLongMessage } from "../model/translation";

export async function translatePrompt(text: string): Promise<string> {
  const maxChars = translationMaxChars(text);
  const request = { method: "POST", body: JSON.stringify({ text }), maxAnswerBytes: translationAnswerMaxBytes(maxChars) };
  try {
    return translatedText(await apiRequest("/api/translate", request), maxChars);
  } catch (error) {
    if (error instanceof AnswerTooLargeError) throw new Error(translationTooLongMessage(maxChars));
    throw error;
  }
}
