// The status of a generation task as the task manager reads it, from the backend or a custom model.

export type TaskState = "success" | "failed" | "pending";

export interface TaskStatusItem {
  seq: number;
  state: TaskState;
  progress: number | null;
  url: string | null;
}

export interface TaskStatus {
  id: string;
  model: string | null;
  state: TaskState;
  rawStatus: string;
  progress: number | null;
  resultUrls: string[];
  items: TaskStatusItem[];
  resultType: string | null;
  createTime: string | null;
  finishTime: string | null;
  error: string | null;
}
