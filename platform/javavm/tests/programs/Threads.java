// Threads on a shared monitor: start, join, names, daemons and a producer-consumer queue.
public class Threads {
    static int counter;
    static final Object lock = new Object();

    static class Worker extends Thread {
        final int rounds;

        Worker(String name, int rounds) {
            super(name);
            this.rounds = rounds;
        }

        public void run() {
            for (int i = 0; i < rounds; i++) {
                synchronized (lock) {
                    counter++;
                }
                if (i % 100 == 0)
                    Thread.yield();
            }
        }
    }

    static class Queue {
        private final int[] items = new int[4];
        private int head, count;

        synchronized void put(int v) throws InterruptedException {
            while (count == items.length)
                wait();
            items[(head + count++) % items.length] = v;
            notifyAll();
        }

        synchronized int take() throws InterruptedException {
            while (count == 0)
                wait();
            int v = items[head];
            head = (head + 1) % items.length;
            count--;
            notifyAll();
            return v;
        }
    }

    public static void main(String[] args) throws Exception {
        System.out.println(Thread.currentThread().getName());
        Worker[] workers = new Worker[4];
        for (int i = 0; i < workers.length; i++) {
            workers[i] = new Worker("worker-" + i, 2000);
            workers[i].start();
        }
        for (Worker w : workers)
            w.join();
        System.out.println("counter " + counter + " " + workers[2].getName() + " " + workers[2].isAlive());
        final Queue q = new Queue();
        Thread producer = new Thread(new Runnable() {
            public void run() {
                try {
                    for (int i = 1; i <= 100; i++)
                        q.put(i);
                    q.put(-1);
                } catch (InterruptedException e) {
                }
            }
        }, "producer");
        producer.start();
        long sum = 0;
        for (int v; (v = q.take()) >= 0;)
            sum += v;
        producer.join();
        System.out.println("sum " + sum + " " + producer.getName() + " " + producer.isAlive());
        Thread t = new Thread("late");
        System.out.println(t.isAlive() + " " + t.getName());
        try {
            producer.start();
        } catch (IllegalThreadStateException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        Thread failing = new Thread() {
            public void run() {
                throw new RuntimeException("thread failure");
            }
        };
        failing.start();
        failing.join();
        System.out.println("main continues");
        Thread last = new Thread() {
            public void run() {
                try {
                    Thread.sleep(100);
                } catch (InterruptedException e) {
                }
                System.out.println("last thread done");
            }
        };
        last.start();
        System.out.println("main ends");
    }
}
